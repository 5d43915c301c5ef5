#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A spinner beside a number box: its arrows step the box's number by one
// within [min, max]. Numbers typed into the box are not bounded; a step from
// such a number lands inside the range again.
class UpDown : public QWidget {
    Q_OBJECT
public:
    UpDown(QLineEdit* associate, int min, int max, QWidget* parent = nullptr);

    void stepBy(int delta);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }

private:
    QToolButton* m_upButton = nullptr;
    QToolButton* m_downButton = nullptr;
    QLineEdit* m_associate;
    int m_min;
    int m_max;
    int m_position; // used when the box holds no number
};
