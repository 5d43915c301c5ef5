#include "ui/common/AutoLabel.h"
#include "ui/common/WidgetHelpers.h"

AutoLabel::AutoLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(false);
}

void AutoLabel::setRawText(const QString& text) {
    m_raw = text;
    QString shown = text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A trailing break adds no visible line.
    while (shown.endsWith(QLatin1Char('\n')))
        shown.chop(1);
    setText(shown);
    adjustSize();
}

void AutoLabel::setTextColor(const QColor& color) {
    ::setTextColor(this, color);
}
