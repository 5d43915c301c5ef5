/*
 * Sizes and places a round's picks as one or more column labels on the draw screen. pickLayoutFor
 * measures the picks in the configured font, with one cached metrics object per pixel size, and
 * lets choosePickLayout pick the size, rows and column width. PickBoard::layOut applies that
 * layout: one label per column, extra labels made on demand and unused ones hidden. The chosen
 * size is kept in m_roundPixels and passed back as a ceiling, so later frames with the same pick
 * count never grow. showWinners saves the rolling palette and runs a colour flash, and
 * restoreLook, called from show and clear, puts that palette back.
 */
#include "ui/draw/PickBoard.h"

#include "core/draw/PickLayout.h"
#include "ui/common/AutoLabel.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QHash>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>
#include <memory>

namespace {

// Tells assistive tools (and the end-to-end test) which labels hold the picks.
const QString kPicksDescription = QStringLiteral("抽奖名单");
// Length of the winners' flash; its key values at 0.2, 0.4 and 0.6 fall at 180, 360 and 540 ms.
constexpr int kFlashMs = 900;
// A line with a Chinese character, capitals and a descender.
const QString kSampleLine = QStringLiteral("国Agé");

// Each pick ends with its own line break, the last one included: three picks give three breaks.
QString linesOf(const QStringList& picks) {
    QString text;
    for (const QString& p : picks)
        text += p + QStringLiteral("\r\n");
    return text;
}

// std::clamp requires low <= high. When the block is larger than the free area (high < low), the
// block starts at the area's left or top edge and overflows right or down.
int clampInto(int value, int low, int high) {
    return high < low ? low : std::clamp(value, low, high);
}

// Text sizes in `family`'s font as the labels measure them.
class FontMeasure {
public:
    explicit FontMeasure(QFont font) : m_font(std::move(font)) {}
    // Returns a reference into the shared_ptr's object, not into the hash, so it stays valid when
    // later inserts rehash m_metrics.
    const QFontMetrics& at(int pixelSize) {
        auto it = m_metrics.find(pixelSize);
        if (it == m_metrics.end()) {
            QFont f = m_font;
            f.setPixelSize(pixelSize);
            it = m_metrics.insert(pixelSize, std::make_shared<QFontMetrics>(f));
        }
        return **it;
    }
    // Both callbacks capture `this`, so this FontMeasure must outlive the PickMeasure;
    // pickLayoutFor keeps it alive across choosePickLayout.
    PickMeasure measure() {
        return PickMeasure{
            [this](const QString& text, int px) {
                // The huge rectangle keeps the measured width unbounded; for text with several
                // lines, the widest line counts.
                return at(px)
                    .boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text)
                    .width();
            },
            [this](int px) {
                // Chinese glyphs come from a fallback font whose lines may be
                // taller than the chosen family's: measure the lines as laid out.
                const QFontMetrics& fm = at(px);
                const QRect big(0, 0, 100000, 100000);
                const int flags = Qt::AlignLeft | Qt::AlignTop;
                const int one = fm.boundingRect(big, flags, kSampleLine).height();
                const int two =
                    fm.boundingRect(big, flags, kSampleLine + QLatin1Char('\n') + kSampleLine)
                        .height();
                return std::max({one, two - one, fm.lineSpacing()});
            }};
    }

private:
    QFont m_font;
    QHash<int, std::shared_ptr<QFontMetrics>> m_metrics;
};

} // namespace

PickLayout pickLayoutFor(const QStringList& picks, const QFont& font, const QSize& area,
                         int screenHeight, int roundPixels) {
    FontMeasure metrics(font);
    // QFontInfo resolves the font's real pixel size, also for a font set in points.
    const int floor = QFontInfo(font).pixelSize();
    PickLimits limits{floor, screenHeight / 5, 12};
    // The floor drops to the round's size when that is smaller, so the limits stay ordered: floor
    // 48 with round 40 gives floor 40 and ceiling 40.
    if (roundPixels > 0) {
        // Within a round the size never grows again.
        limits.ceilingPixels = roundPixels;
        limits.floorPixels = std::min(floor, roundPixels);
    }
    return choosePickLayout(picks, area, limits, metrics.measure());
}

PickBoard::PickBoard(AutoLabel* first, QWidget* screen) : m_screen(screen) {
    first->setAccessibleDescription(kPicksDescription);
    m_columns << first;
    // The animation is a child of `screen`, so it is deleted with it; each animated colour
    // repaints every column.
    m_flash = new QVariantAnimation(screen);
    m_flash->setDuration(kFlashMs);
    QObject::connect(m_flash, &QVariantAnimation::valueChanged, screen,
                     [this](const QVariant& value) { paintColumns(value.value<QColor>()); });
}

PickBoard::~PickBoard() = default;

// Makes labels up to `index`, named from the count so far (the second becomes lblLucky2). New
// labels stay hidden until layOut shows them.
AutoLabel* PickBoard::column(int index) {
    while (index >= m_columns.size()) {
        AutoLabel* first = m_columns.first();
        auto* label = new AutoLabel(m_screen);
        label->setObjectName(QStringLiteral("lblLucky") + QString::number(m_columns.size() + 1));
        label->setPalette(first->palette());
        label->setAlignment(first->alignment());
        label->setAccessibleDescription(kPicksDescription);
        label->installEventFilter(m_screen);
        label->stackUnder(first); // the bottom bar stays in front of the picks
        label->hide();
        m_columns << label;
    }
    return m_columns[index];
}

void PickBoard::show(const QStringList& picks, const QFont& font, const QRect& freeArea,
                     int homeBase) {
    restoreLook();
    // Rounds of 5 then 5 picks keep the ceiling; 5 then 3 size afresh.
    if (picks.size() != m_roundCount)
        m_roundPixels = 0; // a round of another size: sized afresh
    m_roundCount = picks.size();
    m_picks = picks;
    m_active = true;
    layOut(font, freeArea, homeBase);
}

void PickBoard::relayout(const QFont& font, const QRect& freeArea, int homeBase) {
    if (!m_active)
        return;
    m_roundPixels = 0; // another screen: the size is chosen afresh
    layOut(font, freeArea, homeBase);
}

void PickBoard::layOut(const QFont& font, const QRect& freeArea, int homeBase) {
    const int screenWidth = m_screen->width();
    const int screenHeight = m_screen->height();

    const PickLayout layout =
        pickLayoutFor(m_picks, font, freeArea.size(), screenHeight, m_roundPixels);
    m_pixelSize = layout.pixelSize;
    m_roundPixels = layout.pixelSize;
    QFont shown = font;
    shown.setPixelSize(layout.pixelSize);

    const QSize block = layout.block;
    // Centred on the whole screen, then held inside the free area. Example: screen 1920 and block
    // 800 give left 560.
    const int left = clampInto((screenWidth - block.width()) / 2, freeArea.left(),
                               freeArea.right() + 1 - block.width());
    // Centres the block in the span from homeBase to the screen's bottom. Example: height 1080,
    // homeBase 200 and block 400 give top 440.
    const int top = clampInto((screenHeight + homeBase - block.height()) / 2, freeArea.top(),
                              freeArea.bottom() + 1 - block.height());
    const int rows = std::max(1, layout.rows);
    int used = 0;
    // Column i holds picks i*rows up to (i+1)*rows-1: 7 picks in 3 rows give columns of 3, 3 and
    // 1.
    for (int i = 0; i * rows < m_picks.size(); ++i, ++used) {
        AutoLabel* label = column(i);
        label->setFont(shown);
        // Later columns copy the centre text's current palette, which may carry the winners'
        // colour or a changed setting.
        if (i > 0)
            label->setPalette(m_columns.first()->palette());
        label->setElideWidth(layout.whole ? 0 : layout.columnWidth);
        label->setRawText(linesOf(m_picks.mid(i * rows, rows)));
        label->setGeometry(left + i * (layout.columnWidth + layout.gap), top, layout.columnWidth,
                           label->height());
        label->show();
    }
    // Column 0 is never hidden here, even when the pick list is empty.
    for (int i = std::max(1, used); i < m_columns.size(); ++i)
        m_columns[i]->hide();
}

void PickBoard::paintColumns(const QColor& color) {
    // Kept so restoreLook can tell this colour from one set on the centre text by others.
    m_paintedColor = color;
    for (AutoLabel* label : std::as_const(m_columns)) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, color);
        label->setPalette(p);
    }
}

void PickBoard::showWinners(const QColor& color) {
    if (!m_active)
        return;
    // Only the first call after show saves the palette, so a second call does not store the
    // winners' colour as the rolling one.
    if (!m_winners)
        m_rollingPalette = m_columns.first()->palette();
    m_winners = true;
    // A short flash between the rolling colour and the winners' one, ending on it.
    m_flash->stop();
    const QColor rolling = m_rollingPalette.color(QPalette::WindowText);
    // With equal colours the flash would not be visible, so it runs through white instead.
    const QColor flash = rolling != color ? rolling : QColor(Qt::white);
    m_flash->setStartValue(color);
    m_flash->setKeyValueAt(0.2, flash);
    m_flash->setKeyValueAt(0.4, color);
    m_flash->setKeyValueAt(0.6, flash);
    m_flash->setEndValue(color);
    paintColumns(color);
    m_flash->start();
}

void PickBoard::restoreLook() {
    m_flash->stop();
    if (!m_winners)
        return;
    m_winners = false;
    // A colour set on the centre text meanwhile (the settings window) wins.
    QPalette rolling = m_rollingPalette;
    const QColor current = m_columns.first()->palette().color(QPalette::WindowText);
    // The centre text's colour differs from the last painted one only if something else set it
    // meanwhile; that colour is kept.
    if (current != m_paintedColor)
        rolling.setColor(QPalette::WindowText, current);
    for (AutoLabel* label : std::as_const(m_columns))
        label->setPalette(rolling);
}

void PickBoard::clear(const QFont& font) {
    restoreLook();
    m_active = false;
    m_picks.clear();
    m_roundPixels = 0;
    m_roundCount = 0;
    // Only the centre text remains visible, unelided and back in `font`.
    for (int i = 1; i < m_columns.size(); ++i)
        m_columns[i]->hide();
    AutoLabel* first = m_columns.first();
    first->setElideWidth(0);
    first->setFont(font);
}
