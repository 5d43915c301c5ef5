/*
 * Converts colour values between the configuration's text form and a paintable ARGB value. kTable
 * pairs each name with its stored value: fromText and toText search that table first, then fall
 * back to integer text and "$" hex. toArgb handles three kinds of value: the two marker values,
 * role indexes looked up in kSystemColors, and plain BGR colours.
 */
#include "core/settings/ColorText.h"

#include "core/settings/IniFile.h"
#include "core/support/AsciiText.h"

namespace ColorText {
namespace {

struct Entry {
    const char* name;
    quint32 value;
};

// Red goes in the low byte: bgr(255, 0, 0) is 0x000000FF.
constexpr quint32 bgr(int r, int g, int b) {
    return quint32(r) | quint32(g) << 8 | quint32(b) << 16;
}
// 0xAARRGGBB, opaque.
constexpr quint32 rgb(int r, int g, int b) {
    return 0xFF000000u | quint32(r) << 16 | quint32(g) << 8 | quint32(b);
}
constexpr quint32 sys(int index) {
    // A role colour is 0xFF in the high byte plus an index into kSystemColors, which makes it
    // negative as a qint32.
    return 0xFF000000u + quint32(index);
}

const Entry kTable[] = {
    {"clBlack", bgr(0, 0, 0)},
    {"clMaroon", bgr(128, 0, 0)},
    {"clGreen", bgr(0, 128, 0)},
    {"clOlive", bgr(128, 128, 0)},
    {"clNavy", bgr(0, 0, 128)},
    {"clPurple", bgr(128, 0, 128)},
    {"clTeal", bgr(0, 128, 128)},
    {"clGray", bgr(128, 128, 128)},
    {"clSilver", bgr(192, 192, 192)},
    {"clRed", bgr(255, 0, 0)},
    {"clLime", bgr(0, 255, 0)},
    {"clYellow", bgr(255, 255, 0)},
    {"clBlue", bgr(0, 0, 255)},
    {"clFuchsia", bgr(255, 0, 255)},
    {"clAqua", bgr(0, 255, 255)},
    {"clWhite", bgr(255, 255, 255)},
    {"clMoneyGreen", bgr(192, 220, 192)},
    {"clSkyBlue", bgr(166, 202, 240)},
    {"clCream", bgr(255, 251, 240)},
    {"clMedGray", bgr(160, 160, 164)},
    {"clActiveBorder", sys(10)},
    {"clActiveCaption", sys(2)},
    {"clAppWorkSpace", sys(12)},
    {"clBackground", sys(1)},
    {"clBtnFace", sys(15)},
    {"clBtnHighlight", sys(20)},
    {"clBtnShadow", sys(16)},
    {"clBtnText", sys(18)},
    {"clCaptionText", sys(9)},
    {"clGradientActiveCaption", sys(27)},
    {"clGradientInactiveCaption", sys(28)},
    {"clGrayText", sys(17)},
    {"clHighlight", sys(13)},
    {"clHighlightText", sys(14)},
    {"clHotLight", sys(26)},
    {"clInactiveBorder", sys(11)},
    {"clInactiveCaption", sys(3)},
    {"clInactiveCaptionText", sys(19)},
    {"clInfoBk", sys(24)},
    {"clInfoText", sys(23)},
    {"clMenu", sys(4)},
    {"clMenuBar", sys(30)},
    {"clMenuHighlight", sys(29)},
    {"clMenuText", sys(7)},
    {"clScrollBar", sys(0)},
    {"cl3DDkShadow", sys(21)},
    {"cl3DLight", sys(22)},
    {"clWindow", sys(5)},
    {"clWindowFrame", sys(6)},
    {"clWindowText", sys(8)},
    {"clDefault", 0x20000000u},
    {"clNone", 0x1FFFFFFFu},
};

// Fixed stand-ins for the desktop role colours (classic desktop defaults), by index.
const quint32 kSystemColors[] = {
    rgb(200, 200, 200), rgb(0, 78, 152),    rgb(153, 180, 209), rgb(191, 205, 219),
    rgb(240, 240, 240), rgb(255, 255, 255), rgb(100, 100, 100), rgb(0, 0, 0),
    rgb(0, 0, 0),       rgb(0, 0, 0),       rgb(180, 180, 180), rgb(244, 247, 252),
    rgb(171, 171, 171), rgb(0, 120, 215),   rgb(255, 255, 255), rgb(240, 240, 240),
    rgb(160, 160, 160), rgb(109, 109, 109), rgb(0, 0, 0),       rgb(0, 0, 0),
    rgb(255, 255, 255), rgb(105, 105, 105), rgb(227, 227, 227), rgb(0, 0, 0),
    rgb(255, 255, 225), rgb(0, 0, 0),       rgb(0, 102, 204),   rgb(185, 209, 234),
    rgb(215, 228, 242), rgb(0, 120, 215),   rgb(240, 240, 240),
};

} // namespace

const QStringList& names() {
    // Built on the first call only, since a function-local static is initialised once even when
    // several threads call.
    static const QStringList names = [] {
        QStringList n;
        for (const Entry& e : kTable)
            n << QString::fromLatin1(e.name);
        return n;
    }();
    return names;
}

bool fromText(const QString& text, qint32* value) {
    const QString t = trimBlanks(text);
    for (const Entry& e : kTable) {
        // Because the table is searched before the integer reader, "CLWHITE" matches clWhite and
        // never reaches parseIniInteger.
        if (equalsIgnoringAsciiCase(QString::fromLatin1(e.name), t)) {
            *value = qint32(e.value);
            return true;
        }
    }
    int v = 0;
    // parseIniInteger wraps eight hex digits, so "$FF00000F" comes back as the same negative
    // qint32 that sys(15) holds.
    if (parseIniInteger(t, &v)) {
        *value = v;
        return true;
    }
    return false;
}

QString toText(qint32 value) {
    // The first entry with an equal value wins; 0 gives "clBlack".
    for (const Entry& e : kTable)
        if (qint32(e.value) == value)
            return QString::fromLatin1(e.name);
    // Any other value is written as the unsigned value in eight upper-case hex digits: 0x00123456
    // gives "$00123456", and a negative value gets no minus sign.
    return QStringLiteral("$") +
           QStringLiteral("%1").arg(quint32(value), 8, 16, QLatin1Char('0')).toUpper();
}

quint32 toArgb(qint32 value) {
    const quint32 v = quint32(value);
    if (v == 0x1FFFFFFFu)
        return 0; // clNone: fully transparent
    if (v == 0x20000000u)
        return rgb(0, 0, 0); // clDefault
    if ((v & 0xFF000000u) == 0xFF000000u) {
        const quint32 index = v & 0x00FFFFFFu;
        // A role index with no entry in kSystemColors paints black.
        if (index < sizeof kSystemColors / sizeof kSystemColors[0])
            return kSystemColors[index];
        return rgb(0, 0, 0);
    }
    // Every other value keeps only its low three bytes, read as BGR: 0x000000FF becomes
    // 0xFFFF0000, which is opaque red, and any other high byte is dropped.
    return rgb(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

qint32 fromRgb(int red, int green, int blue) {
    return qint32(bgr(red, green, blue));
}

} // namespace ColorText
