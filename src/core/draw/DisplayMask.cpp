/*
 * Masks participant text for the screen by writing '*' over characters in a copy, so the length
 * and every unmasked character stay as they were.
 */
#include "core/draw/DisplayMask.h"

#include <QRegularExpression>

namespace DisplayMask {

namespace {

const QChar kMask = QLatin1Char('*');

bool isHan(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF);
}

void maskRange(QString& text, qsizetype from, qsizetype count) {
    for (qsizetype i = from; i < from + count; ++i)
        text[i] = kMask;
}

} // namespace

// Matches are found in the original text and written into the copy. Masking keeps the length, so
// the offsets agree.
QString maskNumbers(const QString& text) {
    // Runs of digits (an identity card number may end in X), whole runs only.
    static const QRegularExpression run(QStringLiteral("(?<![0-9])[0-9]+[Xx]?(?![0-9Xx])"));
    QString out = text;
    QRegularExpressionMatchIterator it = run.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString digits = m.captured();
        const qsizetype at = m.capturedStart();
        const bool endsInX = digits.endsWith(QLatin1Char('X'), Qt::CaseInsensitive);
        if (digits.size() == 18) {
            // An 18-character run such as 110105199001011234 has positions 8 to 13 masked, giving
            // 11010519******1234.
            maskRange(out, at + 8, 6);
        } else if (!endsInX && digits.size() == 11 && digits[0] == QLatin1Char('1') &&
                   digits[1] >= QLatin1Char('3')) {
            // 13812341234 has positions 3 to 6 masked, giving 138****1234.
            maskRange(out, at + 3, 4);
        }
    }
    return out;
}

QString maskName(const QString& text) {
    qsizetype length = 0;
    while (length < text.size() && isHan(text[length]))
        ++length;
    if (length < 2 || length > 4)
        return text; // no name, or a longer run of Chinese (a company, a place)
    QString out = text;
    // Two characters mask index 1 only. Three mask one middle character, and four mask two.
    maskRange(out, 1, length == 2 ? 1 : length - 2);
    return out;
}

QString apply(const QString& text, const Options& options) {
    QString out = text;
    if (options.numbers)
        out = maskNumbers(out);
    if (options.names)
        out = maskName(out);
    return out;
}

} // namespace DisplayMask
