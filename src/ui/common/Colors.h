#pragma once

#include "core/settings/ColorText.h"

#include <QColor>

// A configuration colour value (0x00BBGGRR) as a colour to paint with.
inline QColor toQColor(qint32 value) {
    return QColor::fromRgba(ColorText::toArgb(value));
}
// A colour as the configuration stores it.
inline qint32 fromQColor(const QColor& color) {
    return ColorText::fromRgb(color.red(), color.green(), color.blue());
}
