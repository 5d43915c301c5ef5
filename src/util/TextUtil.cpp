/*
 * Text helpers that fold only the ASCII letters and treat code 32 and below as blank. The SQL
 * helpers quote literals and join statement lines with CR LF.
 */
#include "util/TextUtil.h"

QString AsciiLower(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        ushort u = c.unicode();
        if (u >= 'A' && u <= 'Z')
            c = QChar(u + ('a' - 'A'));
    }
    return out;
}

// Compares unit by unit after folding A-Z down to a-z; letters outside ASCII have to match
// exactly.
bool EqualsIgnoringAsciiCase(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        ushort x = a[i].unicode();
        ushort y = b[i].unicode();
        if (x >= 'A' && x <= 'Z')
            x += 'a' - 'A';
        if (y >= 'A' && y <= 'Z')
            y += 'a' - 'A';
        if (x != y)
            return false;
    }
    return true;
}

QString TrimBlanks(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Tab, CR, LF and NUL count as blanks too: " \tab\r\n" gives "ab", and a text made only of
    // blanks gives an empty text.
    while (begin < end && text[begin].unicode() <= ' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

QString QuoteSql(const QString& text) {
    QString inner = text;
    // Doubling each quote is what keeps the literal closed: it's becomes 'it''s'.
    inner.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

QString JoinSqlLines(const QStringList& lines) {
    QString sql;
    for (const QString& line : lines) {
        sql += line;
        // Every line gets its own terminator, the last one included: {"a", "b"} gives
        // "a\r\nb\r\n", and an empty list gives an empty text.
        sql += QLatin1String("\r\n");
    }
    return sql;
}
