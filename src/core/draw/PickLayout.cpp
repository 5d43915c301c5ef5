#include "core/draw/PickLayout.h"

#include <algorithm>
#include <optional>

namespace {

// The widest picks at the largest size stand for all of them while the size
// is searched; the size found is then checked against every pick.
constexpr int kWidestSample = 8;
// A single column is preferred while its size is at least this share (in
// percent) of the size that columns allow.
constexpr int kSingleColumnShare = 85;

std::optional<PickLayout> layoutAt(int count, const QSize& area, int pixelSize, int widest,
                                   const PickMeasure& measure, int maxColumns) {
    const int lineHeight = std::max(1, measure.lineHeight(pixelSize));
    const int maxRows = area.height() / lineHeight;
    if (maxRows < 1)
        return std::nullopt;
    const int gap = pickColumnGap(pixelSize);
    const int columns = (count + std::min(count, maxRows) - 1) / std::min(count, maxRows);
    if (columns > maxColumns)
        return std::nullopt;
    const int rows = (count + columns - 1) / columns; // even columns, the last one shorter
    const int width = columns * widest + (columns - 1) * gap;
    if (width > area.width())
        return std::nullopt;
    return PickLayout{
        pixelSize, columns, rows, widest, gap, lineHeight, QSize(width, rows * lineHeight), true};
}

} // namespace

int pickColumnGap(int pixelSize) {
    return std::max(8, pixelSize / 2);
}

PickLayout choosePickLayout(const QStringList& picks, const QSize& area, const PickLimits& limits,
                            const PickMeasure& measure) {
    const int count = int(picks.size());
    const int low = std::max(1, std::min(limits.minimumPixels, limits.floorPixels));
    const int high = std::max({low, limits.ceilingPixels, limits.floorPixels});
    if (count == 0)
        return PickLayout{std::clamp(limits.floorPixels, low, high), 0, 0, 0, 0, 0, QSize(), true};

    // The widest picks at the largest size.
    QList<std::pair<int, int>> ranked; // width, index
    ranked.reserve(count);
    for (int i = 0; i < count; ++i)
        ranked.append({measure.width(picks[i], high), i});
    const int sample = std::min(count, kWidestSample);
    std::partial_sort(ranked.begin(), ranked.begin() + sample, ranked.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first; });
    auto widestAt = [&](int pixelSize, int among) {
        int widest = 0;
        for (int i = 0; i < among; ++i)
            widest = std::max(widest, measure.width(picks[ranked[i].second], pixelSize));
        return widest;
    };

    // Largest size at which the sample fits: fitting only gets easier as the
    // size shrinks. Every pick must then fit at the size shown; a pick
    // outside the sample that is wider at that size costs a step down.
    auto largest = [&](int maxColumns) -> std::optional<PickLayout> {
        int lo = low;
        int hi = high;
        int found = 0;
        while (lo <= hi) {
            const int mid = lo + (hi - lo) / 2;
            if (layoutAt(count, area, mid, widestAt(mid, sample), measure, maxColumns)) {
                found = mid;
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        for (int size = found; size >= low && found > 0; --size)
            if (auto layout =
                    layoutAt(count, area, size, widestAt(size, count), measure, maxColumns))
                return layout;
        return std::nullopt;
    };
    if (const auto best = largest(count)) {
        // One centred column reads best: kept while it is nearly as large.
        if (best->columns > 1)
            if (const auto single = largest(1);
                single && single->pixelSize * 100 >= best->pixelSize * kSingleColumnShare)
                return *single;
        return *best;
    }

    // Not even the minimum fits: as many rows as the height holds, the
    // columns sharing the width.
    const int lineHeight = std::max(1, measure.lineHeight(low));
    const int rows0 = std::max(1, std::min(count, area.height() / lineHeight));
    const int columns = (count + rows0 - 1) / rows0;
    const int rows = (count + columns - 1) / columns;
    const int gap = pickColumnGap(low);
    const int columnWidth = std::max(1, (area.width() - (columns - 1) * gap) / columns);
    return PickLayout{low,
                      columns,
                      rows,
                      columnWidth,
                      gap,
                      lineHeight,
                      QSize(columns * columnWidth + (columns - 1) * gap, rows * lineHeight),
                      false};
}
