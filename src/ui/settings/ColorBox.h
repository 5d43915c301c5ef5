#pragma once

#include <QComboBox>

// A drop-down list of colours: "自定义..." (any colour, picked in the colour
// dialog) followed by the 52 named colours of the configuration, each with a
// swatch. Values are in the configuration's form (0x00BBGGRR or a desktop
// role colour).
class ColorBox : public QComboBox {
    Q_OBJECT
public:
    explicit ColorBox(QWidget* parent = nullptr);

    qint32 color() const;
    // The colour as the configuration writes it: its name, or "$" and eight hex digits.
    QString colorText() const;
    // Selects the named entry of `value`, or shows it as the custom colour.
    // Raises no colorChanged: only the user's choices do.
    void setColor(qint32 value);

Q_SIGNALS:
    void colorChanged();

private:
    void onIndexChanged(int index);
    void onActivated(int index);
    void setCustomColor(qint32 value);
    void selectQuietly(int index);

    int m_lastIndex = -1; // the entry shown before the custom entry was picked
    bool m_quiet = false;
};
