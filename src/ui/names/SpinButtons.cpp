/*
 * Adds up and down arrows beside a line edit and steps its number within a range, from clicks and
 * from the Up and Down keys caught by an event filter on the field. stepBy reads the field each
 * time and falls back to the last number it wrote when the field holds none.
 */
#include "ui/names/SpinButtons.h"

#include "core/names/NumberGenerator.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

SpinButtons::SpinButtons(QLineEdit* field, int minimum, int maximum, QWidget* parent)
    : QWidget(parent), m_field(field), m_minimum(minimum), m_maximum(maximum), m_position(minimum) {
    auto make = [this](const char* name, Qt::ArrowType arrow, int steps) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setArrowType(arrow);
        // Holding an arrow repeats the click, stepping once per repeat.
        b->setAutoRepeat(true);
        // NoFocus leaves the keyboard focus in the field while clicking.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(18, 12);
        connect(b, &QToolButton::clicked, this, [this, steps] { stepBy(steps); });
        return b;
    };
    btnUp = make("btnUp", Qt::UpArrow, 1);
    btnDown = make("btnDown", Qt::DownArrow, -1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(btnUp);
    layout->addWidget(btnDown);
    // The filter on the field lets the arrow keys reach eventFilter before the line edit handles
    // them.
    m_field->installEventFilter(this);
}

void SpinButtons::stepBy(int steps) {
    const std::optional<qint32> typed = NumberGenerator::parseWholeNumber(m_field->text());
    // Example with range 1 to 100: a field holding 150 steps up from 100 and stays at 100, while a
    // field holding abc steps from m_position. The qint64 arithmetic keeps from + steps from
    // overflowing near the int limits.
    const qint64 from = std::clamp<qint64>(typed ? *typed : m_position, m_minimum, m_maximum);
    m_position = int(std::clamp<qint64>(from + steps, m_minimum, m_maximum));
    m_field->setText(QString::number(m_position));
}

bool SpinButtons::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepBy(key == Qt::Key_Up ? 1 : -1);
            // The key is consumed so the line edit does not also act on it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
