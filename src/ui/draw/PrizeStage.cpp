/*
 * Arranges the prize caption, its picture and a count line (a label made here, lblPrizeCount) on
 * the draw screen in one of three ways. show fills and shows all three labels and hide hides them,
 * while place positions them. Corners puts the caption left of the titles and the picture with the
 * count line right of them, falling back to Above when there is no room. Above lays one centred
 * row at the top of the free area, and Beside stacks them in a column at the screen's right. After
 * each font change the label's text is set again before its width and height are read. m_column
 * records the strip taken from the picks, which is empty for Corners.
 */
#include "ui/draw/PrizeStage.h"

#include "ui/common/AutoLabel.h"
#include "ui/common/WidgetHelpers.h"

#include <QLabel>
#include <QPixmap>
#include <algorithm>

namespace {

constexpr int kGap = 5; // between the caption and the picture, as ever

} // namespace

// The count line passes its events to the screen's filter and stays hidden until show; the picture
// is stretched to whatever geometry a placement gives it.
PrizeStage::PrizeStage(AutoLabel* caption, QLabel* picture, QWidget* screen)
    : m_caption(caption), m_picture(picture), m_screen(screen) {
    m_count = new AutoLabel(screen);
    m_count->setObjectName(QStringLiteral("lblPrizeCount"));
    m_count->setTextColor(Qt::white);
    m_count->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_count->installEventFilter(screen);
    m_count->hide();
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_picture->setScaledContents(true);
}

// Example: countLine(10, 3) gives "共 10 名 · 本轮 3 名".
QString PrizeStage::countLine(int allNum, int roundNum) {
    return QStringLiteral("共 ") + QString::number(allNum) + QStringLiteral(" 名 · 本轮 ") +
           QString::number(roundNum) + QStringLiteral(" 名");
}

void PrizeStage::show(const QString& caption, const QPixmap& picture, const QString& countLine) {
    m_shown = true;
    m_caption->setRawText(caption);
    // A null picture clears the label so the previous prize's picture does not remain; show does
    // no placing, which is left to place.
    if (picture.isNull())
        m_picture->clear();
    else
        m_picture->setPixmap(picture);
    m_count->setRawText(countLine);
    m_caption->show();
    m_picture->show();
    m_count->show();
}

void PrizeStage::hide() {
    m_shown = false;
    m_caption->hide();
    m_picture->hide();
    m_count->hide();
}

void PrizeStage::place(const QRect& freeArea, Place where) {
    // Corners reuses m_titles, the titles rectangle stored by the last placeCorners call; on
    // failure m_place becomes Above.
    if (where == Place::Corners) {
        if (placeCorners(m_titles))
            return;
        where = Place::Above; // the titles leave no room now
    }
    m_place = where;
    if (where == Place::Above)
        placeAbove(freeArea);
    else
        placeBeside(freeArea);
}

bool PrizeStage::placeCorners(const QRect& titles) {
    // Stored before the checks, so a later place(Corners) can try again with these titles.
    m_titles = titles;
    const int screenWidth = m_screen->width();
    const int screenHeight = m_screen->height();
    const int margin = std::max(10, screenWidth / 60);
    const int gap = std::max(16, screenWidth / 50);
    // Example at width 1920: margin 32 and gap 38; with titles from x 560 to 1360, each corner is
    // 491 px wide.
    const QRect left(QPoint(margin, titles.top()), QPoint(titles.left() - gap, titles.bottom()));
    const QRect right(QPoint(titles.right() + gap, titles.top()),
                      QPoint(screenWidth - margin, titles.bottom()));
    // Gives up if either corner is narrower than 120 px or the titles are less than 60 px high.
    if (titles.isEmpty() || left.width() < 120 || right.width() < 120 || titles.height() < 60)
        return false;

    // The caption as large as its corner allows.
    QFont captionFont = m_caption->font();
    captionFont.setBold(true);
    m_caption->setElideWidth(0);
    // Starts at a twentieth of the screen height (54 px at 1080) and shrinks one pixel at a time;
    // if 14 px still does not fit, the whole placement fails.
    int pixels = std::max(16, screenHeight / 20);
    for (;; --pixels) {
        captionFont.setPixelSize(pixels);
        m_caption->setFont(captionFont);
        m_caption->setRawText(m_caption->rawText());
        if (m_caption->width() <= left.width() && m_caption->height() <= left.height())
            break;
        if (pixels <= 14)
            return false;
    }
    QFont countFont = m_count->font();
    // The count line starts at 30 px for a height of 1080 and only needs to fit the corner's
    // width, down to 12 px.
    pixels = std::max(14, screenHeight / 36);
    for (;; --pixels) {
        countFont.setPixelSize(pixels);
        m_count->setFont(countFont);
        m_count->setRawText(m_count->rawText());
        if (m_count->width() <= right.width())
            break;
        if (pixels <= 12)
            return false;
    }
    m_place = Place::Corners;
    // The caption's right edge sits against the titles' gap, vertically centred in the corner.
    m_caption->move(left.right() + 1 - m_caption->width(),
                    left.top() + (left.height() - m_caption->height()) / 2);
    // The picture above the count line, both centred in the right corner.
    QSize pic(0, 0);
    const QPixmap pixmap = m_picture->pixmap();
    if (!pixmap.isNull())
        pic = pixmap.size().scaled(
            QSize(right.width(), std::max(1, right.height() - m_count->height() - kGap)),
            Qt::KeepAspectRatio);
    // With no picture the gap is dropped too, so the count line alone is centred.
    const int total = pic.height() + (pic.isEmpty() ? 0 : kGap) + m_count->height();
    int y = right.top() + std::max(0, (right.height() - total) / 2);
    const int width = std::max(pic.width(), m_count->width());
    const int x = right.left();
    m_picture->setGeometry(x + (width - pic.width()) / 2, y, pic.width(), pic.height());
    y += pic.height() + (pic.isEmpty() ? 0 : kGap);
    m_count->move(x + (width - m_count->width()) / 2, y);
    m_column = QRect(); // the picks keep the whole free area
    return true;
}

void PrizeStage::placeAbove(const QRect& freeArea) {
    const int screenWidth = m_screen->width();
    const int screenHeight = m_screen->height();
    const int margin = std::max(10, screenWidth / 60);
    const int gap = std::max(12, screenWidth / 80);

    // One row: the picture, the caption, the count line, centred together.
    QFont captionFont = m_caption->font();
    // Fixed sizes here: a caption of 38 px and a count line of 30 px for a height of 1080.
    captionFont.setPixelSize(std::max(16, screenHeight / 28));
    captionFont.setBold(true);
    m_caption->setElideWidth(0);
    m_caption->setFont(captionFont);
    m_caption->setRawText(m_caption->rawText());
    QFont countFont = m_count->font();
    countFont.setPixelSize(std::max(14, screenHeight / 36));
    m_count->setFont(countFont);
    m_count->setRawText(m_count->rawText());

    const int height = std::max(m_caption->height(), m_count->height());
    QSize pic(0, 0);
    const QPixmap pixmap = m_picture->pixmap();
    if (!pixmap.isNull())
        pic = pixmap.size().scaled(QSize(height * 2, height), Qt::KeepAspectRatio);
    // Space left for the caption after the margins, count line, picture and gaps; a wider caption
    // is cut to it, never below 1 px.
    const int room =
        screenWidth - 2 * margin - m_count->width() - gap - (pic.isEmpty() ? 0 : pic.width() + gap);
    if (m_caption->width() > room)
        m_caption->setElideWidth(std::max(1, room));
    const int total =
        (pic.isEmpty() ? 0 : pic.width() + gap) + m_caption->width() + gap + m_count->width();
    // The row is centred; a row wider than the screen starts at the margin.
    int x = std::max(margin, (screenWidth - total) / 2);
    const int top = freeArea.top();
    if (!pic.isEmpty()) {
        m_picture->setGeometry(x, top + (height - pic.height()) / 2, pic.width(), pic.height());
        x += pic.width() + gap;
    } else {
        // Without a picture it gets zero size at the row's start and takes no room.
        m_picture->setGeometry(x, top, 0, 0);
    }
    m_caption->move(x, top + (height - m_caption->height()) / 2);
    x += m_caption->width() + gap;
    m_count->move(x, top + (height - m_count->height()) / 2);
    // The row takes the full width between the margins as the strip withheld from the picks.
    m_column = QRect(margin, top, screenWidth - 2 * margin, height);
}

void PrizeStage::placeBeside(const QRect& freeArea) {
    const int screenWidth = m_screen->width();
    const int screenHeight = m_screen->height();
    const int margin = std::max(10, screenWidth / 60);
    // Three tenths of the width, at least 200 px: 576 px at 1920, placed one margin from the right
    // edge.
    const int width = std::max(200, screenWidth * 3 / 10);
    m_column = QRect(screenWidth - width - margin, freeArea.top(), width, freeArea.height());

    // Large enough to read from the back of the hall: a long prize name
    // gets a somewhat smaller size before it is cut short at the column's
    // edge (the whole text is then the tool tip).
    QFont captionFont = m_caption->font();
    captionFont.setBold(true);
    m_caption->setElideWidth(0);
    const int largest = std::max(18, screenHeight / 20);
    const int smallest = std::max(18, screenHeight / 32);
    // Shrinks by fifteen sixteenths per try down to the smallest size. At height 1080 this tries
    // 54, 50, 46, 43, 40, 37, 34, then 33, where a caption that is still too wide is cut at the
    // column's width.
    for (int pixels = largest;; pixels = std::max(smallest, pixels * 15 / 16)) {
        captionFont.setPixelSize(pixels);
        m_caption->setFont(captionFont);
        m_caption->setRawText(m_caption->rawText());
        if (m_caption->width() <= width)
            break;
        if (pixels == smallest) {
            m_caption->setElideWidth(width);
            break;
        }
    }
    QFont countFont = m_count->font();
    countFont.setPixelSize(std::max(14, screenHeight / 30));
    m_count->setFont(countFont);
    m_count->setRawText(m_count->rawText());

    // The picture as large as the column allows, in its own proportions.
    QSize pic(0, 0);
    const QPixmap pixmap = m_picture->pixmap();
    if (!pixmap.isNull()) {
        // The picture's height is what remains after the caption, the count line and four gaps,
        // and at most half the free height.
        const int room =
            std::max(1, freeArea.height() - m_caption->height() - m_count->height() - 4 * kGap);
        pic = pixmap.size().scaled(QSize(width, std::min(room, freeArea.height() / 2)),
                                   Qt::KeepAspectRatio);
    }
    const int total = m_caption->height() + kGap + pic.height() + kGap + m_count->height();
    // The stack is centred vertically; when it is taller than the free area it starts at the
    // area's top.
    int y = freeArea.top() + std::max(0, (freeArea.height() - total) / 2);
    const int centre = m_column.left() + width / 2;
    m_caption->move(centre - m_caption->width() / 2, y);
    y += m_caption->height() + kGap;
    m_picture->setGeometry(centre - pic.width() / 2, y, pic.width(), pic.height());
    y += pic.height() + kGap;
    m_count->move(centre - m_count->width() / 2, y);
}
