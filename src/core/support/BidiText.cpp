/*
 * Wraps a user's text in directional isolates only when it holds a character that can reorder the
 * text around it.
 */
#include "core/support/BidiText.h"

namespace {

bool affectsDirection(char32_t c) {
    // The true cases are strong right-to-left letters, Arabic digits, and every embedding,
    // override and isolate control. Left-to-right letters and European digits return false.
    switch (QChar::direction(c)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirAN:
    case QChar::DirLRE:
    case QChar::DirLRO:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirPDF:
    case QChar::DirLRI:
    case QChar::DirRLI:
    case QChar::DirFSI:
    case QChar::DirPDI:
        return true;
    default:
        return false;
    }
}

} // namespace

QString isolateText(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        // A valid surrogate pair is classified as one code point, so right-to-left scripts above
        // U+FFFF are found. A lone surrogate is classified by itself.
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        // The first such character settles it. 0x2068 is FIRST STRONG ISOLATE and 0x2069 is POP
        // DIRECTIONAL ISOLATE.
        if (affectsDirection(c))
            return QChar(0x2068) + text + QChar(0x2069);
    }
    return text;
}
