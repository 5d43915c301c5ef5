#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>

class AutoLabel;

// The results as closing credits: the main title, "抽奖结果" and the
// separator, then each prize's heading (larger, in the winners' colour) with
// its item line, and its winners in as many columns as the width allows.
// Every text is a label of its own; the whole board scrolls up the screen.
class ResultsCredits : public QWidget {
    Q_OBJECT
public:
    explicit ResultsCredits(QWidget* parent = nullptr);

    struct Prize {
        QString heading; // "一等奖（2名）"
        QString item;    // "（奖品：电脑）", or empty
        QStringList winners;
    };
    // The results text of the draw screen (lines broken by CR), in blocks.
    static QList<Prize> parse(const QString& resultsText, QStringList* header);

    // Builds the board for `resultsText`, `width` wide: names in `font` and
    // `color`, headings in `headingColor`.
    void build(const QString& resultsText, int width, const QFont& font, const QColor& color,
               const QColor& headingColor);
    // Labels of the prize headings, in order (for the screen's own tests).
    const QList<AutoLabel*>& headings() const { return m_headings; }
    // Winner columns of each prize, in order.
    const QList<QList<AutoLabel*>>& winnerColumns() const { return m_columns; }

private:
    AutoLabel* addLabel(const QString& name, const QString& text, const QFont& font,
                        const QColor& color);

    QList<AutoLabel*> m_headings;
    QList<QList<AutoLabel*>> m_columns;
};
