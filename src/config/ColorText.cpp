/*
 * Translates the configuration's colour text into stored 32-bit colour values and back, and turns
 * those values into colours to paint with. kTable pairs each name with its value and feeds
 * FromText, ToText and Names in table order. Values with an all-ones top byte index kSystemColors
 * instead of carrying RGB. ToQColor and FromQColor unpack and pack the same layout that bgr
 * builds.
 */
#include "config/ColorText.h"

#include "config/IniHelper.h"
#include "util/TextUtil.h"

namespace ColorText {
namespace {

struct Entry {
    const char* name;
    quint32 value;
};

// Packs red into the low byte and blue into bits 16 to 23: bgr(255, 0, 0) is 0x000000FF and bgr(0,
// 0, 255) is 0x00FF0000.
constexpr quint32 bgr(int r, int g, int b) { return quint32(r) | quint32(g) << 8 | quint32(b) << 16; }
// Marks a desktop role colour by setting the top byte, with the index in the low bits: sys(15) is
// 0xFF00000F.
constexpr quint32 sys(int index) { return 0xFF000000u + quint32(index); }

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
const QRgb kSystemColors[] = {
    qRgb(200, 200, 200), qRgb(0, 78, 152),    qRgb(153, 180, 209), qRgb(191, 205, 219),
    qRgb(240, 240, 240), qRgb(255, 255, 255), qRgb(100, 100, 100), qRgb(0, 0, 0),
    qRgb(0, 0, 0),       qRgb(0, 0, 0),       qRgb(180, 180, 180), qRgb(244, 247, 252),
    qRgb(171, 171, 171), qRgb(0, 120, 215),   qRgb(255, 255, 255), qRgb(240, 240, 240),
    qRgb(160, 160, 160), qRgb(109, 109, 109), qRgb(0, 0, 0),       qRgb(0, 0, 0),
    qRgb(255, 255, 255), qRgb(105, 105, 105), qRgb(227, 227, 227), qRgb(0, 0, 0),
    qRgb(255, 255, 225), qRgb(0, 0, 0),       qRgb(0, 102, 204),   qRgb(185, 209, 234),
    qRgb(215, 228, 242), qRgb(0, 120, 215),   qRgb(240, 240, 240),
};

} // namespace

// Built once, on the first call, from kTable, so its order and count always match the table.
const QStringList& Names() {
    static const QStringList names = [] {
        QStringList n;
        for (const Entry& e : kTable)
            n << QString::fromLatin1(e.name);
        return n;
    }();
    return names;
}

// Blanks are trimmed first, and names are tried before integer parsing, so a name always wins. On
// false, *value is left untouched.
bool FromText(const QString& text, qint32* value) {
    const QString t = TrimBlanks(text);
    for (const Entry& e : kTable) {
        if (EqualsIgnoringAsciiCase(QString::fromLatin1(e.name), t)) {
            *value = qint32(e.value);
            return true;
        }
    }
    int v = 0;
    if (ParseIniInteger(t, &v)) {
        *value = v;
        return true;
    }
    return false;
}

// Returns the first table name whose value equals the input. Otherwise it prints the unsigned
// value as eight upper-case hex digits, so 0x00123456 gives "$00123456" and a negative value shows
// its full top byte.
QString ToText(qint32 value) {
    for (const Entry& e : kTable)
        if (qint32(e.value) == value)
            return QString::fromLatin1(e.name);
    return QStringLiteral("$") + QStringLiteral("%1").arg(quint32(value), 8, 16, QLatin1Char('0')).toUpper();
}

QColor ToQColor(qint32 value) {
    const quint32 v = quint32(value);
    if (v == 0x1FFFFFFFu)
        return QColor(Qt::transparent); // clNone
    if (v == 0x20000000u)
        return QColor(Qt::black); // clDefault
    // Any value whose top byte is all ones is a role index. An index past the 31 entries of
    // kSystemColors paints black.
    if ((v & 0xFF000000u) == 0xFF000000u) {
        const quint32 index = v & 0x00FFFFFFu;
        if (index < sizeof kSystemColors / sizeof kSystemColors[0])
            return QColor(kSystemColors[index]);
        return QColor(Qt::black);
    }
    // Takes red from the low byte and blue from the third, which undoes bgr.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

qint32 FromQColor(const QColor& color) {
    // Only red, green and blue are packed, so the colour's alpha is dropped.
    return qint32(bgr(color.red(), color.green(), color.blue()));
}

} // namespace ColorText
