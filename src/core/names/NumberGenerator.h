#pragma once

#include "core/names/NameBatchWriter.h"

#include <QString>
#include <optional>

// Runs of numbered participant entries: prefix + zero-padded number + suffix.
namespace NumberGenerator {

// At most this width pads; a wider one gives the plain number.
constexpr int kMaxPaddedWidth = 16;

// `value` in decimal with at least `width` digits, zeros added in front and a
// minus sign before them; a width above 16 gives no padding at all.
QString formatNumber(qint64 value, int width);

// A whole number in the range of a 32-bit integer: an optional sign and the
// digits 0-9, nothing else (no blanks, no digit grouping).
std::optional<qint32> parseWholeNumber(QStringView text);

// The texts of the dialog's fields as typed.
struct Fields {
    QString start;
    QString end;
    QString prefix;
    QString suffix;
    QString width;
    QString excluded;
    bool excludeOn = true;
};

enum class Field { Start, End, Width };

struct Plan {
    qint64 start = 1;
    qint64 end = 100;
    int width = 3;
    QString prefix;
    QString suffix;
    QString excluded; // empty: nothing is left out
};

// The entry text for one number.
QString entryText(const Plan& plan, qint64 value);

struct Preview {
    std::optional<int> raisedWidth; // the width field must show this
    std::optional<QString> text;    // "first - last"; none when a field failed
    std::optional<Field> failed;    // the field that is not a whole number
};

// The first and last text the fields give. The width is raised to the number
// of characters of the end field when it is smaller; that happens before the
// start and end fields are converted.
Preview makePreview(const Fields& fields);

struct PlanOrError {
    std::optional<Plan> plan;
    std::optional<Field> failed; // first field (start, end, width) that is no whole number
};

// Every field trimmed and converted before anything is stored. The width is
// at least the number of characters of the end number in decimal.
PlanOrError readPlan(const Fields& fields);

// How many numbers a plan runs through (none when start is greater than end).
qint64 runSize(const Plan& plan);
// A run of more numbers than this is only started after the user agreed.
constexpr qint64 kAskAbove = 100000;
// A run of more numbers than this is refused: it would take hours and fill
// the disk, and one extra zero in the end number is an easy slip.
constexpr qint64 kMaxRun = 1000000;

// Stores the entry text of every number from start to end in rising order:
// an existing text counts as a duplicate (before the exclusion is tested), a
// text holding the excluded digits as one contiguous piece (anywhere, prefix
// and suffix included) counts as excluded, every other text is stored. Start
// greater than end generates nothing. `stop` ends the run early; what is
// stored stays.
RunResult generateNumbers(const Store& store, const Plan& plan, const RunPause& pause = {},
                          const RunStop& stop = {});

} // namespace NumberGenerator
