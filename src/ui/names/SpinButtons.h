#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// The up and down arrows beside a number field. Each step moves the field's
// number by one within [minimum, maximum] and writes it into the field as
// plain digits; the Up and Down keys in the field step as well. A number
// typed into the field is not limited; a field that holds no number steps
// from the last number the arrows wrote.
class SpinButtons : public QWidget {
    Q_OBJECT
public:
    SpinButtons(QLineEdit* field, int minimum, int maximum, QWidget* parent = nullptr);

    void stepBy(int steps);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }

    QToolButton* btnUp = nullptr;
    QToolButton* btnDown = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* m_field;
    int m_minimum;
    int m_maximum;
    int m_position;
};
