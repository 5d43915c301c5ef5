/*
 * Tests ResultsCredits: parse turns a results text with "\r" line ends into prizes plus header
 * lines, and build lays one prize out as a heading label and one or more winner column labels. The
 * helpers write such a text from Prize values, so parse can be checked round-trip. They also split
 * a column's text back into its lines. The layout test builds one prize at several screen widths
 * and winner counts. It checks that the columns fit the screen, do not overlap, sit below the
 * heading and together show every winner once and in order.
 */
#include "ui/common/AutoLabel.h"
#include "ui/draw/ResultsCredits.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>

namespace {

// The third header line; parse must hand it back in the header unchanged, so only its exact match
// matters here.
const QString kSeparator = QString(26, QChar(0xA8));

// Writes the format parse reads: three header lines, then for each prize an empty line, the
// heading, an optional item line and one line per winner. An empty prize list leaves only the
// header.
QString resultsText(const QList<ResultsCredits::Prize>& prizes) {
    QString r;
    for (const ResultsCredits::Prize& p : prizes) {
        r += QStringLiteral("\r") + p.heading + QStringLiteral("\r");
        // With no item the first winner follows the heading directly; the second prize in
        // parsesTheResultsText checks that parse then leaves item empty.
        if (!p.item.isEmpty())
            r += p.item + QStringLiteral("\r");
        for (const QString& w : p.winners)
            r += w + QStringLiteral("\r");
    }
    return QStringLiteral("年会\r抽奖结果\r") + kSeparator + r;
}

// Numbered names keep every winner distinct, so the order check can tell a lost or repeated
// winner.
QStringList winners(int count) {
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("王小明%1").arg(i);
    return out;
}

// The test expects a column to hold its winners joined by '\n'; splitting gives them back one per
// entry.
QStringList lines(const AutoLabel* l) {
    return l->text().split(QLatin1Char('\n'));
}

} // namespace

// The results as credits: headings apart from the names, many winners side
// by side, every text whole and once.
class TestResultsCredits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsesTheResultsText() {
        const QList<ResultsCredits::Prize> prizes{
            {QStringLiteral("一等奖（2名）"),
             QStringLiteral("（奖品：电脑）"),
             {QStringLiteral("张三"), QStringLiteral("李四")}},
            {QStringLiteral("二等奖（3名）"), QString(), {QStringLiteral("王五")}}};
        QStringList header;
        const QList<ResultsCredits::Prize> parsed =
            ResultsCredits::parse(resultsText(prizes), &header);
        QCOMPARE(header,
                 QStringList({QStringLiteral("年会"), QStringLiteral("抽奖结果"), kSeparator}));
        QCOMPARE(parsed.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(parsed[i].heading, prizes[i].heading);
            QCOMPARE(parsed[i].item, prizes[i].item);
            QCOMPARE(parsed[i].winners, prizes[i].winners);
        }
        // No winner at all: the header alone.
        QVERIFY(ResultsCredits::parse(resultsText({}), &header).isEmpty());
        QCOMPARE(header.size(), 3);
    }

    // Even three winners on a wide screen are expected to use more than one column; only a single
    // winner stays in one.
    void manyWinnersStandInColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("columns");
        QTest::newRow("3 on a large screen") << 1920 << 3 << true;
        QTest::newRow("100 on a large screen") << 1920 << 100 << true;
        QTest::newRow("100 on a small screen") << 1024 << 100 << true;
        QTest::newRow("1") << 1024 << 1 << false;
    }
    void manyWinnersStandInColumns() {
        QFETCH(int, width);
        QFETCH(int, count);
        QFETCH(bool, columns);
        QWidget screen;
        screen.resize(width, 800);
        // Parented to screen, so it is deleted with it at the end of the test.
        auto* credits = new ResultsCredits(&screen);
        QFont font;
        font.setPixelSize(46);
        const QList<ResultsCredits::Prize> prizes{{QStringLiteral("一等奖（%1名）").arg(count),
                                                   QStringLiteral("（奖品：电脑）"),
                                                   winners(count)}};
        // Names in yellow, the heading in the orange checked below; width is passed explicitly as
        // well as set on the parent.
        credits->build(resultsText(prizes), width, font, Qt::yellow, QColor(255, 128, 0));
        QCOMPARE(credits->headings().size(), 1);
        // winnerColumns holds one list of column labels per prize; first() is the only prize here.
        const QList<AutoLabel*> cols = credits->winnerColumns().first();
        QCOMPARE(cols.size() > 1, columns);
        QStringList shown;
        for (AutoLabel* c : cols) {
            // geometry().right() is the last pixel inside, so it must be strictly below width.
            QVERIFY(c->x() >= 0 && c->geometry().right() < width); // inside the screen
            // A column narrower than its size hint would clip a name.
            QVERIFY(c->width() >= c->sizeHint().width());          // whole
            QVERIFY(c->y() >= credits->headings().first()->geometry().bottom());
            // Each column is compared with every other one, so any overlap fails.
            for (AutoLabel* other : cols)
                QVERIFY(other == c || !other->geometry().intersects(c->geometry()));
            shown += lines(c);
        }
        // The columns read left to right must equal the winner list exactly: none lost, doubled or
        // out of order.
        QCOMPARE(shown, prizes.first().winners);
        // The heading in its own style: larger, bold and in its own colour.
        AutoLabel* heading = credits->headings().first();
        // QFontInfo compares the sizes actually resolved, not only those requested.
        QVERIFY(QFontInfo(heading->font()).pixelSize() >
                QFontInfo(cols.first()->font()).pixelSize());
        QVERIFY(heading->font().bold());
        QCOMPARE(heading->palette().color(QPalette::WindowText), QColor(255, 128, 0));
        QCOMPARE(cols.first()->palette().color(QPalette::WindowText), QColor(Qt::yellow));
    }
};

QTEST_MAIN(TestResultsCredits)
#include "test_resultscredits.moc"
