#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QPalette>
#include <QRect>
#include <QStringList>

class AutoLabel;
class QVariantAnimation;
class QWidget;
struct PickLayout;

// The layout of `picks` in `font` (its size the floor) inside `area` of a
// screen `screenHeight` high, no larger than `roundPixels` when that is set.
PickLayout pickLayoutFor(const QStringList& picks, const QFont& font, const QSize& area,
                         int screenHeight, int roundPixels = 0);

// Lays a round's picks out on the draw screen so that every one is whole and
// inside the free area (below the titles, above the bottom bar, beside the
// prize caption), in the largest font that allows it: the configured size
// is the floor whenever it fits, a fifth of the screen height the ceiling.
// Each column is a label: the first is the centre text itself, the others
// (lblLucky2, lblLucky3, ...) are made as needed and look like it.
// While a round rolls the size only ever shrinks, so the names do not jump
// from tick to tick and the winners stand in the size they rolled in.
class PickBoard {
public:
    // `first` is the centre text; new columns become children of `screen`
    // and pass their events to its event filter.
    PickBoard(AutoLabel* first, QWidget* screen);
    ~PickBoard();

    // Shows `picks` in the rolling look, sized from `font` (its size is the
    // floor) to fit `freeArea`. The board is centred at Left = (screen width
    // - its width) / 2, Top = (screen height + `homeBase` - its height) / 2
    // as far as the free area allows.
    void show(const QStringList& picks, const QFont& font, const QRect& freeArea, int homeBase);
    // Lays the picks shown last out again (the screen changed size).
    void relayout(const QFont& font, const QRect& freeArea, int homeBase);
    // The picks on the screen are the winners: shown in `color` after a
    // short flash. They keep their size and place.
    void showWinners(const QColor& color);
    // Back to the centre text alone, in `font` and the rolling look (the
    // prompt, the results).
    void clear(const QFont& font);
    // The next picks start a new round: their size is chosen afresh.
    void newRound() { m_roundPixels = 0; }

    // True while picks are shown.
    bool active() const { return m_active; }
    // True while the picks shown are the winners.
    bool winnersShown() const { return m_winners; }
    // Pixel size of the picks shown (0 when none).
    int pixelSize() const { return m_active ? m_pixelSize : 0; }
    // Every column label made so far, the centre text first.
    const QList<AutoLabel*>& columns() const { return m_columns; }

private:
    AutoLabel* column(int index);
    void layOut(const QFont& font, const QRect& freeArea, int homeBase);
    void paintColumns(const QColor& color);
    void restoreLook();

    QWidget* m_screen;
    QList<AutoLabel*> m_columns;
    QStringList m_picks;
    bool m_active = false;
    int m_pixelSize = 0;
    int m_roundPixels = 0; // the size of this round so far (0: none yet)
    qsizetype m_roundCount = 0;
    bool m_winners = false;
    QPalette m_rollingPalette; // the centre text's own look, while winners are shown
    QColor m_paintedColor;     // the winners' colour as last painted
    QVariantAnimation* m_flash = nullptr;
};
