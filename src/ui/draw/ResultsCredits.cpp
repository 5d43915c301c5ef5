/*
 * Turns the draw screen's results text into a board of separate labels that can scroll as credits.
 * parse splits the text at CR breaks into a header of up to three lines and prize blocks. build
 * deletes the labels of any earlier build, then stacks the header, each prize's heading and item
 * line, and its winners in columns from the top down, keeping the headings and columns for the
 * accessors. At the end it shifts every label so the widget is only as wide as the texts it holds.
 */
#include "ui/draw/ResultsCredits.h"

#include "ui/common/AutoLabel.h"

#include <QFontMetrics>
#include <algorithm>

namespace {

// Each line, the last one too, is followed by CRLF, so a column's text always ends with a break.
QString linesOf(const QStringList& lines) {
    QString text;
    for (const QString& l : lines)
        text += l + QStringLiteral("\r\n");
    return text;
}

} // namespace

ResultsCredits::ResultsCredits(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pnlResults"));
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

QList<ResultsCredits::Prize> ResultsCredits::parse(const QString& resultsText,
                                                   QStringList* header) {
    QString text = resultsText;
    // CRLF is folded into CR first; splitting a CRLF text on CR alone would leave an LF at the
    // start of every following line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    QStringList lines = text.split(QLatin1Char('\r'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the text ends with a break
    // Title, "抽奖结果", the separator; then blocks, each starting with an
    // empty line before its heading.
    *header = lines.mid(0, 3);
    QList<Prize> prizes;
    bool startOfBlock = true;
    // Starts after the header lines; an empty line closes a block, so the next non-empty line is
    // read as a heading.
    for (qsizetype i = 3; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.isEmpty()) {
            startOfBlock = true;
            continue;
        }
        // startOfBlock begins true, so the first line after the header is always a heading and
        // prizes.last() below always exists.
        if (startOfBlock) {
            prizes.append(Prize{line, QString(), {}});
            startOfBlock = false;
            // The next line counts as the item only when wrapped as "（奖品：…）"; ++i consumes it so
            // it is not read as a winner.
            if (i + 1 < lines.size() && lines[i + 1].startsWith(QStringLiteral("（奖品：")) &&
                lines[i + 1].endsWith(QStringLiteral("）")))
                prizes.last().item = lines[++i];
            continue;
        }
        prizes.last().winners << line;
    }
    return prizes;
}

AutoLabel* ResultsCredits::addLabel(const QString& name, const QString& text, const QFont& font,
                                    const QColor& color) {
    auto* l = new AutoLabel(this);
    l->setObjectName(name);
    l->setFont(font);
    l->setTextColor(color);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    l->setRawText(text);
    l->show();
    return l;
}

void ResultsCredits::build(const QString& resultsText, int width, const QFont& font,
                           const QColor& color, const QColor& headingColor) {
    // Only direct AutoLabel children are deleted, which are exactly the labels addLabel makes, so
    // build can run again on a new text.
    qDeleteAll(findChildren<AutoLabel*>(Qt::FindDirectChildrenOnly));
    m_headings.clear();
    m_columns.clear();
    QStringList header;
    const QList<Prize> prizes = parse(resultsText, &header);

    // Headings are a quarter larger: 20 px becomes 25 px. The point-size branch serves fonts whose
    // pixel size is unset.
    QFont headingFont = font;
    if (headingFont.pixelSize() > 0)
        headingFont.setPixelSize(headingFont.pixelSize() * 5 / 4);
    else
        headingFont.setPointSizeF(headingFont.pointSizeF() * 1.25);
    headingFont.setBold(true);
    QFont itemFont = font;
    // Item lines are a fifth smaller, never below 1 px: 20 px becomes 16 px.
    if (itemFont.pixelSize() > 0)
        itemFont.setPixelSize(std::max(1, itemFont.pixelSize() * 4 / 5));
    else
        itemFont.setPointSizeF(itemFont.pointSizeF() * 0.8);
    const QFontMetrics fm(font);
    // Space between columns: one line of the names' font, at least 16 px.
    const int gap = std::max(16, fm.height());
    const int margin = 20;
    // Columns must fit inside a 20 px margin on each side.
    const int usable = std::max(1, width - 2 * margin);

    int y = 0;
    // Centres a label across `width` at the running y, then moves y below it plus `spaceAfter`.
    auto centre = [&](AutoLabel* l, int spaceAfter) {
        l->move((width - l->width()) / 2, y);
        y += l->height() + spaceAfter;
    };
    for (int i = 0; i < header.size(); ++i)
        centre(addLabel(QStringLiteral("lblResultsHeader") + QString::number(i + 1), header[i],
                        i == 0 ? headingFont : font, color),
               0);
    for (int p = 0; p < prizes.size(); ++p) {
        const Prize& prize = prizes[p];
        // One line of the names' font stands for the empty line that separates blocks in the text.
        y += fm.lineSpacing(); // the empty line between blocks
        AutoLabel* heading = addLabel(QStringLiteral("lblResultsPrize") + QString::number(p + 1),
                                      prize.heading, headingFont, headingColor);
        m_headings << heading;
        centre(heading, 0);
        if (!prize.item.isEmpty())
            centre(addLabel(QStringLiteral("lblResultsItem") + QString::number(p + 1), prize.item,
                            itemFont, color),
                   fm.leading());
        // As many columns as fit the width, filled top to bottom.
        int widest = 1;
        // Widest winner in the names' font; the huge rectangle keeps a name from wrapping while it
        // is measured.
        for (const QString& w : prize.winners)
            widest = std::max(widest, fm.boundingRect(QRect(0, 0, 100000, 100000),
                                                      Qt::AlignLeft | Qt::AlignTop, w)
                                          .width());
        const int n = int(prize.winners.size());
        // With usable 600, gap 20 and widest 100: fit = 620 / 120 = 5. For n = 7, rows = 2 and
        // used = 4, so the columns are recounted from the rows and no empty column is made;
        // blockWidth = 4·100 + 3·20 = 460.
        const int fit = std::max(1, (usable + gap) / (widest + gap));
        const int columns = std::clamp(fit, 1, std::max(1, n));
        const int rows = (n + columns - 1) / std::max(1, columns);
        const int used = (n + rows - 1) / std::max(1, rows);
        const int blockWidth = used * widest + (used - 1) * gap;
        const int left = (width - blockWidth) / 2;
        QList<AutoLabel*> cols;
        int tallest = 0;
        for (int c = 0; c < used; ++c) {
            AutoLabel* col =
                addLabel(QStringLiteral("lblResultsWinners%1_%2").arg(p + 1).arg(c + 1),
                         linesOf(prize.winners.mid(c * rows, rows)), font, color);
            // A column is at least `widest` wide but may keep a label width larger than the
            // measured one.
            col->setGeometry(left + c * (widest + gap), y, std::max(widest, col->width()),
                             col->height());
            tallest = std::max(tallest, col->height());
            cols << col;
        }
        m_columns << cols;
        // The next block starts below the tallest column of this one.
        y += tallest;
    }
    // The board is as wide as what it shows, so that the pointer leaves it
    // where the texts end.
    int left = width;
    int right = 0;
    const QList<AutoLabel*> labels = findChildren<AutoLabel*>(Qt::FindDirectChildrenOnly);
    for (const AutoLabel* l : labels) {
        left = std::min(left, l->x());
        right = std::max(right, l->geometry().right() + 1);
    }
    if (right <= left)
        left = right = 0;
    // Moves every label left so the leftmost text starts at x 0.
    for (AutoLabel* l : labels)
        l->move(l->x() - left, l->y());
    // Never smaller than 1×1; the height is the running y after the last block.
    resize(std::max(1, right - left), std::max(1, y));
}
