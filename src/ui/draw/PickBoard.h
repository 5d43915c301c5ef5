#pragma once

#include <QFont>
#include <QList>
#include <QRect>
#include <QStringList>

class AutoLabel;
class QWidget;

// Lays a round's picks out on the draw screen so that every one is whole and
// inside the free area (below the titles, above the bottom bar, beside the
// prize caption). The single centred column of the draw screen is kept when
// it fits; otherwise the picks go into as many columns as needed and, only
// when those do not fit either, into a smaller font. Each column is a label:
// the first is the centre text itself, the others (lblLucky2, lblLucky3, ...)
// are made as needed and look like it.
class PickBoard {
public:
    // `first` is the centre text; new columns become children of `screen`
    // and pass their events to its event filter.
    PickBoard(AutoLabel* first, QWidget* screen);

    // Shows `picks` in `font` (or smaller) inside `freeArea`. The single
    // column's own place is Left = (screen width - its width) / 2,
    // Top = (screen height + `homeBase` - its height) / 2.
    void show(const QStringList& picks, const QFont& font, const QRect& freeArea, int homeBase);
    // Lays the picks shown last out again (the screen changed size).
    void relayout(const QFont& font, const QRect& freeArea, int homeBase);
    // Back to the centre text alone, in `font` (the prompt, the results).
    void clear(const QFont& font);
    // True while picks are shown.
    bool active() const { return m_active; }
    // Every column label made so far, the centre text first.
    const QList<AutoLabel*>& columns() const { return m_columns; }

private:
    AutoLabel* column(int index);

    QWidget* m_screen;
    QList<AutoLabel*> m_columns;
    QStringList m_picks;
    bool m_active = false;
};
