#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

// Colours as the configuration stores them: one of 52 names ("clWhite"), or
// an integer 0x00BBGGRR (blue in the high byte, red in the low byte), written
// back as "$" and eight hex digits when no name fits.
namespace ColorText {
// The 52 names in table order.
const QStringList& Names();
// Name (ignoring ASCII case) or integer text -> colour value. False for anything else.
bool FromText(const QString& text, qint32* value);
// Colour value -> its name, or "$XXXXXXXX".
QString ToText(qint32 value);
// Colour value -> a colour to paint with. The desktop role colours map to fixed ones.
QColor ToQColor(qint32 value);
// An RGB colour -> its value (0x00BBGGRR).
qint32 FromQColor(const QColor& color);
} // namespace ColorText
