#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <QStringList>

class AutoLabel;
class QLabel;
class QWidget;

// A small round's winners as cards: each winner's photo above the name, the
// cards in as many rows as make the photos largest. A winner without a
// photo, or whose file is missing or not a picture, shows the name alone.
// Names are cards' labels lblWinnerCard1, 2, ...; photos imgWinnerPhoto1, 2, ...
class WinnerCards {
public:
    // Rounds larger than this stay a list of names.
    static constexpr int kMostCards = 12;

    explicit WinnerCards(QWidget* screen);
    ~WinnerCards();

    // Loads the photos of `paths` (one per winner, empty: none). True when
    // at least one is a picture: the cards are worth showing.
    bool load(const QStringList& paths);
    // Shows the winners' `names` (as the screen shows them), photos as
    // loaded, inside `area`, names in `font` (its family) and `color`.
    void show(const QStringList& names, const QFont& font, const QColor& color, const QRect& area);
    // Lays the cards shown out again inside `area`.
    void relayout(const QRect& area);
    void hide();
    bool isShown() const { return m_shown; }

    const QList<AutoLabel*>& nameLabels() const { return m_names; }
    const QList<QLabel*>& photoLabels() const { return m_photos; }

    // Columns of `count` cards in `area` that make each photo (3:4, above a
    // name line `nameShare` percent of the card's height) the largest.
    static int bestColumns(int count, const QSize& area, int gap, int nameShare);

private:
    void ensure(int count);
    void layOut();

    QWidget* m_screen;
    QList<AutoLabel*> m_names;
    QList<QLabel*> m_photos;
    QList<QPixmap> m_pixmaps;        // per winner; null: name alone
    QHash<QString, QPixmap> m_cache; // photos read this round, by path
    QStringList m_shownNames;
    QFont m_font;
    QColor m_color;
    QRect m_area;
    bool m_shown = false;
};
