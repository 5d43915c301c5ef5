#pragma once

#include <QRect>
#include <QString>

class AutoLabel;
class QLabel;
class QPixmap;
class QWidget;

// The prize on the draw screen's stage: its caption ("奖项：…" and
// "奖品：…"), its picture and the line "共 N 名 · 本轮 M 名", large, in a
// column at the right of the free area beside the picks, centred in its
// height. The caption and picture are the screen's own lblPrizeTitle and
// imgPrizePic; the count line (lblPrizeCount) is made here.
class PrizeStage {
public:
    PrizeStage(AutoLabel* caption, QLabel* picture, QWidget* screen);

    // `picture` may be null (no picture, or one that cannot be read).
    void show(const QString& caption, const QPixmap& picture, const QString& countLine);
    void hide();
    bool isShown() const { return m_shown; }
    // Lays the column out within `freeArea` (below the titles, above the
    // bottom bar) of the screen.
    void place(const QRect& freeArea);
    // The left edge of the column: picks stay left of it.
    int left() const { return m_column.left(); }

    // "共 N 名 · 本轮 M 名".
    static QString countLine(int allNum, int roundNum);

private:
    AutoLabel* m_caption;
    QLabel* m_picture;
    AutoLabel* m_count;
    QWidget* m_screen;
    QRect m_column;
    bool m_shown = false;
};
