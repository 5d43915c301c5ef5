#include "ui/draw/PickBoard.h"

#include "ui/common/AutoLabel.h"

#include <QFontMetrics>
#include <algorithm>
#include <optional>

namespace {

// Below this the names are no longer readable from the back of a hall.
constexpr int kMinPointSize = 8;

// The size a label needs for `text` (its lines centred, no wrapping).
QSize textSize(const QFontMetrics& fm, const QString& text) {
    return fm.boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft | Qt::AlignTop, text).size();
}

QString linesOf(const QStringList& picks) {
    QString text;
    for (const QString& p : picks)
        text += p + QStringLiteral("\r\n");
    return text;
}

int clampInto(int value, int low, int high) {
    return high < low ? low : std::clamp(value, low, high);
}

// One way of laying the picks out: `columns` columns of at most `rows`
// picks, each `columnWidth` wide, `gap` apart, in `font`.
struct Layout {
    QFont font;
    int columns = 1;
    int rows = 0;
    int columnWidth = 0;
    int gap = 0;
    QSize block;
};

QList<QStringList> split(const QStringList& picks, int rows) {
    QList<QStringList> out;
    for (int i = 0; i < picks.size(); i += rows)
        out << picks.mid(i, rows);
    return out;
}

// The first layout of the picks in `font` that fits `area`, fewest columns
// first; none when even the most columns that fit the width are too tall.
std::optional<Layout> fitIn(const QStringList& picks, const QFont& font, const QSize& area) {
    const QFontMetrics fm(font);
    const int n = int(picks.size());
    int widest = 0;
    for (const QString& p : picks)
        widest = std::max(widest, textSize(fm, p).width());
    const int gap = fm.height();
    const int estimate =
        std::max(1, (area.height() + fm.leading()) / std::max(1, fm.lineSpacing()));
    for (int rows = std::min(n, estimate); rows >= 1; --rows) {
        const int columns = (n + rows - 1) / rows;
        const int balanced = (n + columns - 1) / columns; // even columns, the last one shorter
        const int width = columns * widest + (columns - 1) * gap;
        if (width > area.width())
            return std::nullopt; // fewer rows only means more columns
        int height = 0;
        for (const QStringList& column : split(picks, balanced))
            height = std::max(height, textSize(fm, linesOf(column)).height());
        if (height <= area.height())
            return Layout{font, columns, balanced, widest, gap, QSize(width, height)};
    }
    return std::nullopt;
}

} // namespace

namespace {
// Tells assistive tools (and the end-to-end test) which labels hold the picks.
const QString kPicksDescription = QStringLiteral("抽奖名单");
} // namespace

PickBoard::PickBoard(AutoLabel* first, QWidget* screen) : m_screen(screen) {
    first->setAccessibleDescription(kPicksDescription);
    m_columns << first;
}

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
    m_picks = picks;
    m_active = true;
    relayout(font, freeArea, homeBase);
}

void PickBoard::relayout(const QFont& font, const QRect& freeArea, int homeBase) {
    if (!m_active)
        return;
    const int screenWidth = m_screen->width();
    const int screenHeight = m_screen->height();
    AutoLabel* first = m_columns.first();
    for (int i = 1; i < m_columns.size(); ++i)
        m_columns[i]->hide();

    // The single centred column, where it fits.
    first->setFont(font);
    first->setRawText(linesOf(m_picks));
    const QRect home((screenWidth - first->width()) / 2,
                     (screenHeight + homeBase - first->height()) / 2, first->width(),
                     first->height());
    if (freeArea.contains(home)) {
        first->move(home.topLeft());
        return;
    }

    // Columns first, then a smaller font.
    std::optional<Layout> layout;
    QFont f = font;
    const int start = std::max(font.pointSize(), kMinPointSize);
    for (int size = start; size >= kMinPointSize && !layout; --size) {
        f.setPointSize(size);
        layout = fitIn(m_picks, f, freeArea.size());
    }
    if (!layout) {
        // More picks than the screen can hold whole: the smallest font, as
        // many as fit from the top left.
        f.setPointSize(kMinPointSize);
        const QFontMetrics fm(f);
        const int rows = std::max(1, freeArea.height() / std::max(1, fm.lineSpacing()));
        const int columns = (int(m_picks.size()) + rows - 1) / rows;
        int widest = 0;
        for (const QString& p : std::as_const(m_picks))
            widest = std::max(widest, textSize(fm, p).width());
        layout = Layout{
            f,           columns,
            rows,        widest,
            fm.height(), QSize(columns * widest + (columns - 1) * fm.height(), freeArea.height())};
    }

    const QSize block = layout->block;
    const int left = clampInto((screenWidth - block.width()) / 2, freeArea.left(),
                               freeArea.right() + 1 - block.width());
    const int top = clampInto((screenHeight + homeBase - block.height()) / 2, freeArea.top(),
                              freeArea.bottom() + 1 - block.height());
    const QList<QStringList> parts = split(m_picks, layout->rows);
    for (int i = 0; i < parts.size(); ++i) {
        AutoLabel* label = column(i);
        label->setFont(layout->font);
        label->setPalette(first->palette());
        label->setRawText(linesOf(parts[i]));
        label->setGeometry(left + i * (layout->columnWidth + layout->gap), top, layout->columnWidth,
                           label->height());
        label->show();
    }
}

void PickBoard::clear(const QFont& font) {
    m_active = false;
    m_picks.clear();
    for (int i = 1; i < m_columns.size(); ++i)
        m_columns[i]->hide();
    m_columns.first()->setFont(font);
}
