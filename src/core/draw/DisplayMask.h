#pragma once

#include <QString>

// What the audience sees of a participant text when privacy asks for it:
// mobile numbers as 138****1234, identity card numbers as
// 11010519******1234 and, if chosen, names as 张*三. Only the screen shows
// the masked form; the store, the lists and the exports keep the whole text.
namespace DisplayMask {

struct Options {
    bool numbers = false; // mobile and identity card numbers
    bool names = false;   // the middle of a Chinese name
};

// `text` as the screen shows it under `options`.
QString apply(const QString& text, const Options& options);

// Every mobile number (11 digits from 13 to 19) keeps its first 3 and last 4
// digits; every identity card number (17 digits and a digit or X) keeps its
// first 8 and last 4. Longer runs of digits are no such number and stay.
QString maskNumbers(const QString& text);

// A Chinese name of 2 to 4 characters at the start of the text keeps its
// first and, from 3 characters on, its last character: 张*, 张*三, 欧**娜.
// What follows the name (a department, a number) stays.
QString maskName(const QString& text);

} // namespace DisplayMask
