/*
 * Shows a round's winners as cards, each with a photo above the name, on the screen widget. load
 * reads one pixmap per path into m_pixmaps through a path-keyed cache. show stores the names,
 * font, colour and area, grows the label pool with ensure and calls layOut; relayout repeats
 * layOut in a new area, but only while shown. layOut chooses the columns with bestColumns and one
 * name size for all cards, then places photos and names. Names and pixmaps pair by index, and
 * pooled labels beyond the current count are hidden but kept for later rounds.
 */
#include "ui/draw/WinnerCards.h"

#include "ui/common/AutoLabel.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QLabel>
#include <QWidget>
#include <algorithm>

namespace {

constexpr int kNameShare = 18; // percent of a card's height for its name line
constexpr int kSmallestName = 12;

// A photo's box: portrait, 3 wide to 4 high.
QSize photoBox(const QSize& card, int nameShare) {
    // Card 200×300 with nameShare 18: height 246, width min(200, 184) = 184, so the box is
    // 184×245.
    const int height = card.height() * (100 - nameShare) / 100;
    const int width = std::min(card.width(), height * 3 / 4);
    return QSize(std::max(0, width), std::max(0, width * 4 / 3));
}

} // namespace

WinnerCards::WinnerCards(QWidget* screen) : m_screen(screen) {}

WinnerCards::~WinnerCards() = default;

// Tries every column count from 1 to count. Only a strictly wider photo replaces the best, so ties
// keep fewer columns. For 4 cards in 800×600 with gap 12, two columns give 394×294 cards and
// 180-wide photos; three give 258×294 and also 180, so two stay best until four columns reach 191.
int WinnerCards::bestColumns(int count, const QSize& area, int gap, int nameShare) {
    int best = 1;
    int bestWidth = -1;
    for (int columns = 1; columns <= std::max(1, count); ++columns) {
        const int rows = (count + columns - 1) / columns;
        const QSize card((area.width() - (columns - 1) * gap) / columns,
                         (area.height() - (rows - 1) * gap) / rows);
        const int width = photoBox(card, nameShare).width();
        if (width > bestWidth) {
            bestWidth = width;
            best = columns;
        }
    }
    return best;
}

bool WinnerCards::load(const QStringList& paths) {
    // Each path adds exactly one pixmap, null when empty or unreadable, so m_pixmaps stays
    // index-aligned with the winners.
    m_pixmaps.clear();
    bool any = false;
    for (const QString& path : paths) {
        QPixmap pic;
        if (!path.isEmpty()) {
            // Failed reads are cached as null pixmaps as well, so a bad path is not read again.
            auto it = m_cache.constFind(path);
            if (it != m_cache.constEnd()) {
                pic = *it;
            } else {
                // Missing files and files that are no picture show the name alone.
                if (QFileInfo(path).isFile()) {
                    QImageReader reader(path);
                    // Auto-transform applies the image's orientation metadata, so rotated photos
                    // stand upright.
                    reader.setAutoTransform(true);
                    const QImage image = reader.read();
                    if (!image.isNull())
                        pic = QPixmap::fromImage(image);
                }
                // The cache is emptied whole once it holds more than 64 entries, which bounds its
                // memory.
                if (m_cache.size() > 64)
                    m_cache.clear();
                m_cache.insert(path, pic);
            }
        }
        any = any || !pic.isNull();
        m_pixmaps << pic;
    }
    return any;
}

// Grows the pool only, numbering labels from 1; the screen filters their events. They stay hidden
// until layOut places them.
void WinnerCards::ensure(int count) {
    while (m_names.size() < count) {
        const int n = int(m_names.size()) + 1;
        auto* photo = new QLabel(m_screen);
        photo->setObjectName(QStringLiteral("imgWinnerPhoto") + QString::number(n));
        photo->setScaledContents(true);
        photo->installEventFilter(m_screen);
        photo->hide();
        auto* name = new AutoLabel(m_screen);
        name->setObjectName(QStringLiteral("lblWinnerCard") + QString::number(n));
        name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        name->setAccessibleDescription(QStringLiteral("抽奖名单"));
        name->installEventFilter(m_screen);
        name->hide();
        m_photos << photo;
        m_names << name;
    }
}

void WinnerCards::show(const QStringList& names, const QFont& font, const QColor& color,
                       const QRect& area) {
    m_shownNames = names;
    m_font = font;
    m_color = color;
    m_area = area;
    m_shown = true;
    ensure(int(names.size()));
    layOut();
}

// Does nothing while hidden, so a resize cannot bring the cards back.
void WinnerCards::relayout(const QRect& area) {
    if (!m_shown)
        return;
    m_area = area;
    layOut();
}

void WinnerCards::hide() {
    m_shown = false;
    for (QLabel* l : std::as_const(m_photos))
        l->hide();
    for (AutoLabel* l : std::as_const(m_names))
        l->hide();
}

void WinnerCards::layOut() {
    const int count = int(m_shownNames.size());
    // Gap between cards: a sixtieth of the area's width, at least 12 px.
    const int gap = std::max(12, m_area.width() / 60);
    const int columns = bestColumns(count, m_area.size(), gap, kNameShare);
    const int rows = (count + columns - 1) / columns;
    const QSize card((m_area.width() - (columns - 1) * gap) / columns,
                     (m_area.height() - (rows - 1) * gap) / rows);

    // One name size for every card: as large as the name line allows, down
    // to where the widest name fits the card.
    int pixels = std::max(kSmallestName, card.height() * kNameShare / 100 * 3 / 4);
    QFont f = m_font;
    auto widest = [&](int px) {
        f.setPixelSize(px);
        const QFontMetrics fm(f);
        int w = 0;
        for (const QString& n : std::as_const(m_shownNames))
            w = std::max(w, fm.horizontalAdvance(n));
        return w;
    };
    while (pixels > kSmallestName && widest(pixels) > card.width())
        --pixels;
    f.setPixelSize(pixels);

    // The cards as a block, centred in the area; the last row centred too.
    const int lineHeight = QFontMetrics(f).height();
    // The photo box is recomputed from the height the measured name line and half a gap leave, so
    // cards can end up shorter than `card`.
    const QSize box =
        photoBox(QSize(card.width(), std::max(0, card.height() - lineHeight - gap / 2)), 0);
    const int cardHeight = box.height() + lineHeight + gap / 2;
    const int blockHeight = rows * cardHeight + (rows - 1) * gap;
    // The block uses the real card height and is centred vertically, never starting above the
    // area's top.
    int y = m_area.top() + std::max(0, (m_area.height() - blockHeight) / 2);
    for (int r = 0; r < rows; ++r) {
        // The last row may hold fewer cards; each row is centred on its own width.
        const int inRow = std::min(columns, count - r * columns);
        const int rowWidth = inRow * card.width() + (inRow - 1) * gap;
        int x = m_area.left() + (m_area.width() - rowWidth) / 2;
        for (int c = 0; c < inRow; ++c) {
            const int i = r * columns + c;
            QLabel* photo = m_photos[i];
            AutoLabel* name = m_names[i];
            name->setFont(f);
            name->setTextColor(m_color);
            name->setElideWidth(card.width());
            name->setRawText(m_shownNames[i]);
            // value() yields a null pixmap when fewer photos were loaded than names are shown.
            const QPixmap& pic = m_pixmaps.value(i);
            if (!pic.isNull()) {
                const QSize size = pic.size().scaled(box, Qt::KeepAspectRatio);
                photo->setPixmap(pic);
                // The scaled photo is centred across the card and stands on the bottom of its box,
                // right above the name.
                photo->setGeometry(x + (card.width() - size.width()) / 2,
                                   y + box.height() - size.height(), size.width(), size.height());
                photo->show();
                name->move(x + (card.width() - name->width()) / 2, y + box.height() + gap / 2);
            } else {
                // The name alone, where the card's middle is.
                photo->hide();
                // Without a photo the name is centred in the card's full height.
                name->move(x + (card.width() - name->width()) / 2,
                           y + (cardHeight - name->height()) / 2);
            }
            name->show();
            x += card.width() + gap;
        }
        y += cardHeight + gap;
    }
    // Pool labels past this round's count are hidden, not deleted.
    for (int i = count; i < m_names.size(); ++i) {
        m_names[i]->hide();
        m_photos[i]->hide();
    }
}
