#pragma once

#include <QString>
#include <QStringList>

// Folds only the 26 ASCII capitals A-Z to a-z; every other character stays,
// matching the database engine's Lower().
QString asciiLower(const QString& text);
// Orders two texts by their 16-bit code units with only a-z folded to A-Z (no
// locale collation); a text that is a prefix of the other comes first.
int compareIgnoringAsciiCase(QStringView a, QStringView b);
// True when the texts differ at most in the case of ASCII letters.
inline bool equalsIgnoringAsciiCase(QStringView a, QStringView b) {
    return a.size() == b.size() && compareIgnoringAsciiCase(a, b) == 0;
}
// Removes blanks and control characters (code 32 and below) at both ends;
// other spaces, such as the full-width one, are part of the text.
QString trimBlanks(const QString& text);
