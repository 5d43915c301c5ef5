#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A spinner beside a number box: its arrows, and the Up and Down keys in the
// box, step the box's number by one within [min, max]. Numbers typed into the
// box are not bounded; a step from such a number starts at the nearest end of
// the range. A box that holds no number steps from the last number written.
class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(QLineEdit* associate, int min, int max, QWidget* parent = nullptr);

    void stepBy(int delta);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QToolButton* m_upButton = nullptr;
    QToolButton* m_downButton = nullptr;
    QLineEdit* m_associate;
    int m_min;
    int m_max;
    int m_position; // used when the box holds no number
};

// The digit filter of number boxes: true for a typed text that may reach the
// box (a digit, Backspace, or no character at all such as an arrow key; Enter,
// Esc, Tab and the editing shortcuts are no typed text either).
bool passesDigitFilter(const QString& typed);
