/*
 * Turns the number dialog's typed fields into a preview or a plan, then generates the numbered
 * entries. makePreview and readPlan both trim and convert the fields with parseWholeNumber, though
 * they check them in different orders. formatNumber and entryText build each text, runSize gives
 * the run's length, and generateNumbers hands every number to runNameBatch.
 */
#include "core/names/NumberGenerator.h"

#include "core/support/AsciiText.h"

#include <limits>

namespace NumberGenerator {

QString formatNumber(qint64 value, int width) {
    if (width > kMaxPaddedWidth)
        return QString::number(value);
    // The magnitude as unsigned, so the smallest value has one too.
    const quint64 magnitude = value < 0 ? quint64(0) - quint64(value) : quint64(value);
    QString digits = QString::number(magnitude);
    // The width counts digits only: formatNumber(-7, 3) gives "-007", and formatNumber(1234, 3)
    // leaves "1234" as it is.
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
    if (value < 0)
        digits.prepend(QLatin1Char('-'));
    return digits;
}

std::optional<qint32> parseWholeNumber(QStringView text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    qint64 value = 0;
    // A negative number may reach one more than the largest positive one, so "-2147483648" parses.
    // The check after each digit keeps value far inside qint64.
    const qint64 limit = negative ? qint64(std::numeric_limits<qint32>::max()) + 1
                                  : qint64(std::numeric_limits<qint32>::max());
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c - u'0');
        if (value > limit)
            return std::nullopt;
    }
    return qint32(negative ? -value : value);
}

QString entryText(const Plan& plan, qint64 value) {
    return plan.prefix + formatNumber(value, plan.width) + plan.suffix;
}

Preview makePreview(const Fields& fields) {
    Preview preview;
    const QString prefix = trimBlanks(fields.prefix);
    const QString suffix = trimBlanks(fields.suffix);
    const int endChars = int(fields.end.size());
    const std::optional<qint32> width = parseWholeNumber(trimBlanks(fields.width));
    if (!width) {
        preview.failed = Field::Width;
        return preview;
    }
    int w = *width;
    // Example: end "1000" with width "2" raises the width to 4, so start "1" previews as "0001 -
    // 1000". raisedWidth is set even when start or end then fails.
    if (w < endChars) {
        preview.raisedWidth = endChars;
        w = endChars;
    }
    const std::optional<qint32> start = parseWholeNumber(trimBlanks(fields.start));
    if (!start) {
        preview.failed = Field::Start;
        return preview;
    }
    const std::optional<qint32> end = parseWholeNumber(trimBlanks(fields.end));
    if (!end) {
        preview.failed = Field::End;
        return preview;
    }
    preview.text = prefix + formatNumber(*start, w) + suffix + QStringLiteral(" - ") + prefix +
                   formatNumber(*end, w) + suffix;
    return preview;
}

PlanOrError readPlan(const Fields& fields) {
    PlanOrError out;
    // The order here is start, end, width, so failed names the first bad field in that order,
    // unlike makePreview.
    const std::optional<qint32> start = parseWholeNumber(trimBlanks(fields.start));
    if (!start) {
        out.failed = Field::Start;
        return out;
    }
    const std::optional<qint32> end = parseWholeNumber(trimBlanks(fields.end));
    if (!end) {
        out.failed = Field::End;
        return out;
    }
    const std::optional<qint32> width = parseWholeNumber(trimBlanks(fields.width));
    if (!width) {
        out.failed = Field::Width;
        return out;
    }
    Plan plan;
    plan.start = *start;
    plan.end = *end;
    // Example: end 1000 with width "2" gives width 4; end -5 gives at least 2, since the sign is
    // counted.
    plan.width = qMax(*width, qint32(QString::number(*end).size()));
    plan.prefix = trimBlanks(fields.prefix);
    plan.suffix = trimBlanks(fields.suffix);
    if (fields.excludeOn)
        plan.excluded = trimBlanks(fields.excluded);
    out.plan = plan;
    return out;
}

qint64 runSize(const Plan& plan) {
    // start and end come from 32-bit values, so end - start + 1 fits in qint64. Example: start 5
    // and end 3 give 0.
    return plan.end >= plan.start ? plan.end - plan.start + 1 : 0;
}

RunResult generateNumbers(const Store& store, const Plan& plan, const RunPause& pause,
                          const RunStop& stop) {
    return runNameBatch(
        store, runSize(plan), pause,
        [&](NameBatchWriter& writer, qint64 i) {
            const QString text = entryText(plan, plan.start + i);
            NameCounts& counts = writer.counts();
            // Example: prefix "A", width 3 and excluded "4" turn value 14 into "A014", which
            // counts as excluded unless it is already stored; a failed add counts nowhere.
            if (writer.exists(text))
                ++counts.duplicates;
            else if (!plan.excluded.isEmpty() && text.contains(plan.excluded))
                ++counts.excluded;
            else if (writer.add(text))
                ++counts.stored;
        },
        stop);
}

} // namespace NumberGenerator
