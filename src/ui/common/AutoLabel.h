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

private:
    QString m_raw;
};
