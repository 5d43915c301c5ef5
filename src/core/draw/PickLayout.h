#pragma once

#include <QSize>
#include <QStringList>
#include <functional>

// How a round's picks stand on the draw screen: one font size for all of
// them, as large as the free area allows, in as many columns as that size
// needs. Pure arithmetic over a measure supplied by the caller, so the
// choice can be tested without fonts or a screen.

// Sizes of text at a font's pixel size.
struct PickMeasure {
    // Width a label needs for `text` on one line.
    std::function<int(const QString& text, int pixelSize)> width;
    // Distance from one line to the next.
    std::function<int(int pixelSize)> lineHeight;
};

struct PickLimits {
    int floorPixels = 0;    // the configured size: used whenever it fits
    int ceilingPixels = 0;  // never larger (unless the floor is larger)
    int minimumPixels = 12; // when even this does not fit, names are cut short
};

struct PickLayout {
    int pixelSize = 0;
    int columns = 0;
    int rows = 0;        // picks per column; the last column may be shorter
    int columnWidth = 0; // every column is this wide
    int gap = 0;         // between two columns
    int lineHeight = 0;
    QSize block;       // the whole board: columns, gaps and rows
    bool whole = true; // false: the picks do not fit whole even at the minimum size
};

// Space left between two columns at `pixelSize`.
int pickColumnGap(int pixelSize);

// The largest size between the minimum and max(ceiling, floor) at which
// every pick fits `area` whole on its own line, columns filled top to bottom
// and left to right; a single column while it is nearly as large (85 %) as
// what columns allow. When none fits, the minimum size with the columns
// narrowed to share the width (the caller cuts the names short).
PickLayout choosePickLayout(const QStringList& picks, const QSize& area, const PickLimits& limits,
                            const PickMeasure& measure);
