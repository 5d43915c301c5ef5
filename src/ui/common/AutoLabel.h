#pragma once

#include <QLabel>

// A label that sizes itself to its text and keeps the text exactly as the
// program set it (line breaks CR, CR LF or LF); it shows each break as a new line.
class AutoLabel : public QLabel {
    Q_OBJECT
public:
    explicit AutoLabel(QWidget* parent = nullptr);
    void setRawText(const QString& text);
    const QString& rawText() const { return m_raw; }
    void setTextColor(const QColor& color);
    // Lines wider than `width` pixels are shown cut short with "…" (0: never
    // cut); the whole text is then the label's tool tip. rawText() stays whole.
    void setElideWidth(int width);
    // True when the text shown is cut short.
    bool isElided() const { return m_elided; }

private:
    QString m_raw;
    int m_elideWidth = 0;
    bool m_elided = false;
};
