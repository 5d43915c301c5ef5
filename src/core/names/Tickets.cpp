/*
 * Converts a ticket count, typed by a user or read from the database, into a whole number from 1
 * to 1000.
 */
#include "core/names/Tickets.h"

#include <cmath>

namespace Tickets {

std::optional<int> parse(QStringView text) {
    const QStringView t = text.trimmed();
    // Four characters at most keep value below 10000, so it cannot overflow; "0005" gives 5, while
    // "0" fails the range test.
    if (t.isEmpty() || t.size() > 4)
        return std::nullopt;
    int value = 0;
    for (QChar c : t) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < kMin || value > kMax)
        return std::nullopt;
    return value;
}

int fromStored(const QVariant& value, bool* valid) {
    std::optional<int> count;
    if (value.isNull()) {
        if (valid)
            *valid = true;
        return 1;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int: {
        const qint64 n = value.toLongLong();
        if (n >= kMin && n <= kMax)
            count = int(n);
        break;
    }
    case QMetaType::Double: {
        // The engine keeps 3.0 as a real when the column has no integer affinity.
        const double d = value.toDouble();
        // Example: 3.0 gives 3; 2.5, and also NaN, give 1 with valid false.
        if (std::isfinite(d) && d == std::floor(d) && d >= kMin && d <= kMax)
            count = int(d);
        break;
    }
    default:
        count = parse(value.toString());
        break;
    }
    if (valid)
        *valid = count.has_value();
    return count.value_or(1);
}

} // namespace Tickets
