#pragma once

#include <QString>
#include <QStringList>

// Folds only the 26 ASCII capitals A-Z to a-z; every other character stays,
// matching the database engine's Lower().
QString AsciiLower(const QString& text);
// Orders two texts by their 16-bit code units with only a-z folded to A-Z (no
// locale collation); a text that is a prefix of the other comes first.
int CompareIgnoringAsciiCase(QStringView a, QStringView b);
// True when the texts differ at most in the case of ASCII letters.
inline bool EqualsIgnoringAsciiCase(QStringView a, QStringView b) {
    return a.size() == b.size() && CompareIgnoringAsciiCase(a, b) == 0;
}
// Removes blanks and control characters (code 32 and below) at both ends;
// other spaces, such as the full-width one, are part of the text.
QString TrimBlanks(const QString& text);
// A text as an SQL literal: enclosed in single quotes, inner quotes doubled.
QString QuoteSql(const QString& text);
// Statement text from its lines: every line, the last one included, ends in CR LF.
QString JoinSqlLines(const QStringList& lines);
