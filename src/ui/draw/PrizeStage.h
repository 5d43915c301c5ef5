#pragma once

#include <QRect>
#include <QString>

class AutoLabel;
class QLabel;
class QPixmap;
class QWidget;

// The prize on the draw screen's stage: its caption ("奖项：…" and
// "奖品：…"), its picture and the line "共 N 名 · 本轮 M 名", large, either
// in a column at the right of the free area beside the picks, centred in its
// height, or in a band across the top of the free area above them (a round
// of many names needs the whole width). The caption and picture are the
// screen's own lblPrizeTitle and imgPrizePic; the count line
// (lblPrizeCount) is made here.
class PrizeStage {
public:
    // Corners: the caption left of the titles, the picture and the count
    // line right of them, where a large round leaves the screen's width to
    // the picks and the titles leave room.
    enum class Place { Beside, Above, Corners };

    PrizeStage(AutoLabel* caption, QLabel* picture, QWidget* screen);

    // `picture` may be null (no picture, or one that cannot be read).
    void show(const QString& caption, const QPixmap& picture, const QString& countLine);
    void hide();
    bool isShown() const { return m_shown; }
    // Lays the prize out within `freeArea` (below the titles, above the
    // bottom bar) of the screen, beside or above the picks.
    void place(const QRect& freeArea, Place where);
    void place(const QRect& freeArea) { place(freeArea, m_place); }
    // Beside the titles (`titles`: the rectangle they take); false, and
    // nothing placed, when the room there is too small.
    bool placeCorners(const QRect& titles);
    Place where() const { return m_place; }
    // What the prize takes of the screen: picks stay left of it (beside)
    // or below it (above).
    const QRect& area() const { return m_column; }
    int left() const { return m_column.left(); }

    // "共 N 名 · 本轮 M 名".
    static QString countLine(int allNum, int roundNum);

private:
    AutoLabel* m_caption;
    QLabel* m_picture;
    AutoLabel* m_count;
    QWidget* m_screen;
    void placeBeside(const QRect& freeArea);
    void placeAbove(const QRect& freeArea);
    QRect m_titles; // where the titles stand, for the corners

    QRect m_column;
    Place m_place = Place::Beside;
    bool m_shown = false;
};
