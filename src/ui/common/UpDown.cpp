/*
 * Joins a line edit to two small arrow buttons and to a key filter on the edit. Both the buttons
 * and the keys end in stepBy, which reads the edit's text, clamps it into the range, adds the
 * step, clamps again and writes the result back. passesDigitFilter is a separate test for the
 * characters a number box accepts.
 */
#include "ui/common/UpDown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

UpDown::UpDown(QLineEdit* associate, int min, int max, QWidget* parent)
    : QWidget(parent), m_associate(associate), m_min(min), m_max(max), m_position(min) {
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    m_upButton = new QToolButton(this);
    m_upButton->setObjectName(QStringLiteral("btnUp"));
    m_upButton->setArrowType(Qt::UpArrow);
    m_downButton = new QToolButton(this);
    m_downButton->setObjectName(QStringLiteral("btnDown"));
    m_downButton->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {m_upButton, m_downButton}) {
        b->setAutoRepeat(true);
        // NoFocus keeps keyboard focus in the edit while an arrow is clicked.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(18, 12);
        box->addWidget(b);
    }
    connect(m_upButton, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_downButton, &QToolButton::clicked, this, [this] { stepBy(-1); });
    // Up and Down are caught in the edit itself, so they step the number while the edit has focus.
    m_associate->installEventFilter(this);
}

void UpDown::stepBy(int delta) {
    bool ok = false;
    const qint64 typed = m_associate->text().toLongLong(&ok);
    // With min 1 and max 10, the text "25" starts from 10, so +1 stays 10 and -1 gives 9. Text
    // that is not a number falls back to m_position. The 64-bit parse keeps typed numbers beyond
    // int range from wrapping before the clamp.
    const qint64 from = qBound(qint64(m_min), ok ? typed : qint64(m_position), qint64(m_max));
    m_position = int(qBound(qint64(m_min), from + delta, qint64(m_max)));
    m_associate->setText(QString::number(m_position));
}

bool UpDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_associate && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepBy(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool passesDigitFilter(const QString& typed) {
    if (typed.isEmpty())
        return true; // no character: arrows, Delete, Home...
    const QChar c = typed.at(0);
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('\b'))
        return true;
    // Other control characters and DEL also pass; any other printable character is refused.
    return c.unicode() < 0x20 || c.unicode() == 0x7f;
}
