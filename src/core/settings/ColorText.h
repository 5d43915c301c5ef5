#pragma once

#include <QString>
#include <QStringList>

// Colours as the configuration stores them: one of 52 names ("clWhite"), or
// an integer 0x00BBGGRR (blue in the high byte, red in the low byte), written
// back as "$" and eight hex digits when no name fits.
namespace ColorText {
// The 52 names in table order.
const QStringList& names();
// Name (ignoring ASCII case) or integer text -> colour value. False for anything else.
bool fromText(const QString& text, qint32* value);
// Colour value -> its name, or "$XXXXXXXX".
QString toText(qint32 value);
// Colour value -> 0xAARRGGBB to paint with. The desktop role colours map to fixed ones.
quint32 toArgb(qint32 value);
// An RGB colour -> its value (0x00BBGGRR).
qint32 fromRgb(int red, int green, int blue);
} // namespace ColorText
