#include "ui/common/UpDown.h"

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
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(18, 12);
        box->addWidget(b);
    }
    connect(m_upButton, &QToolButton::clicked, this, [this] { stepBy(1); });
    connect(m_downButton, &QToolButton::clicked, this, [this] { stepBy(-1); });
}

void UpDown::stepBy(int delta) {
    bool ok = false;
    const qint64 typed = m_associate->text().toLongLong(&ok);
    const qint64 from = ok ? typed : m_position;
    m_position = int(qBound(qint64(m_min), from + delta, qint64(m_max)));
    m_associate->setText(QString::number(m_position));
}
