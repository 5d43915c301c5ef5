/*
 * Case folding and trimming limited to ASCII, so the results never depend on locale or Unicode
 * case tables.
 */
#include "core/support/AsciiText.h"

#include <algorithm>

QString asciiLower(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        // For example, "ÄB" becomes "Äb": only code units 65 to 90 shift by 32.
        ushort u = c.unicode();
        if (u >= 'A' && u <= 'Z')
            c = QChar(u + ('a' - 'A'));
    }
    return out;
}

int compareIgnoringAsciiCase(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        ushort ca = a[i].unicode();
        ushort cb = b[i].unicode();
        // Letters fold upward, so non-letters compare against capitals. For example, '_' (95)
        // sorts after 'z' because 'z' is compared as 'Z' (90).
        if (ca >= 'a' && ca <= 'z')
            ca -= 'a' - 'A';
        if (cb >= 'a' && cb <= 'z')
            cb -= 'a' - 'A';
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

QString trimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // For example, " \tAda\n" gives "Ada".
    while (begin < end && text[begin].unicode() <= ' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}
