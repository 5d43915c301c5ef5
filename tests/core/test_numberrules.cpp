// The number generator's rules without a window: formatting, conversion of
// the fields, the preview and the plan a save reads.
#include "core/names/NumberGenerator.h"

#include <QTest>

using namespace NumberGenerator;

// Registers std::optional<int> with Qt's type system so it can serve as a QTest data column and be
// read back by QFETCH in the parsing and preview tests.
Q_DECLARE_METATYPE(std::optional<int>)

namespace {

// Starting field values shared by the preview and plan tests, which overwrite only the fields they
// vary; start 1, end 100 and width 3 give the "001 - 100" of the first preview row.
Fields defaults() {
    Fields f;
    f.start = "1";
    f.end = "100";
    f.width = "3";
    f.excluded = "4";
    return f;
}

} // namespace

class TestNumberRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The width counts digits, not the sign: -5 at width 3 becomes a minus and three digits,
    // "-005", and the 32-bit minimum at width 12 gets two zeros before its ten digits. Widths up
    // to 16 pad, from 17 on the number is written plain, and a number longer than the width is
    // never cut.
    void formatNumber_data() {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::newRow("padded") << qint64(1) << 3 << "001";
        QTest::newRow("exact") << qint64(100) << 3 << "100";
        QTest::newRow("wider than the width") << qint64(1000) << 3 << "1000";
        QTest::newRow("minus before the zeros") << qint64(-5) << 3 << "-005";
        QTest::newRow("width 16 pads") << qint64(7) << 16 << "0000000000000007";
        QTest::newRow("width 17 does not") << qint64(7) << 17 << "7";
        QTest::newRow("width 20 does not") << qint64(-7) << 20 << "-7";
        QTest::newRow("smallest") << qint64(-2147483648LL) << 12 << "-002147483648";
        QTest::newRow("zero") << qint64(0) << 1 << "0";
    }
    void formatNumber() {
        QFETCH(qint64, value);
        QFETCH(int, width);
        QFETCH(QString, text);
        QCOMPARE(NumberGenerator::formatNumber(value, width), text);
    }

    // Parsing takes an optional sign and ASCII digits, leading zeros allowed, inside the 32-bit
    // int range; spaces are not trimmed here, so " 5" fails while readPlan below still reads " 7
    // ". Separators, letters and full-width digits all fail.
    void wholeNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<int>>("value");
        const std::optional<int> none;
        QTest::newRow("digits") << "00012" << std::optional<int>(12);
        QTest::newRow("largest") << "2147483647" << std::optional<int>(2147483647);
        QTest::newRow("too large") << "2147483648" << none;
        // Written as -2147483647 - 1 so that no literal leaves the int range.
        QTest::newRow("smallest") << "-2147483648" << std::optional<int>(-2147483647 - 1);
        QTest::newRow("too small") << "-2147483649" << none;
        QTest::newRow("plus sign") << "+5" << std::optional<int>(5);
        QTest::newRow("empty") << "" << none;
        QTest::newRow("sign only") << "-" << none;
        QTest::newRow("grouped") << "1,000" << none;
        QTest::newRow("blank") << " 5" << none;
        QTest::newRow("text") << "abc" << none;
        QTest::newRow("wide digits") << QString::fromUtf16(u"１２") << none;
    }
    void wholeNumbers() {
        QFETCH(QString, text);
        QFETCH(std::optional<int>, value);
        QCOMPARE(parseWholeNumber(text), value);
    }

    // raised is the width the preview moved up to, left empty when the typed width stands.
    void preview_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("width");
        QTest::addColumn<std::optional<int>>("raised");
        QTest::addColumn<QString>("text"); // empty: the preview fails
        QTest::addColumn<int>("failed");   // Field, or -1
        const std::optional<int> same;
        QTest::newRow("defaults") << "1"
                                  << "100"
                                  << ""
                                  << ""
                                  << "3" << same << "001 - 100" << -1;
        // The end 1000 has four digits, so width 3 becomes 4 and both ends are padded to four:
        // "0001 - 1000".
        QTest::newRow("end 1000 raises the width")
            << "1"
            << "1000"
            << ""
            << ""
            << "3" << std::optional<int>(4) << "0001 - 1000" << -1;
        // Width 0 is raised to the three digits of the end 100.
        QTest::newRow("width 0 raised") << "1"
                                        << "100"
                                        << ""
                                        << ""
                                        << "0" << std::optional<int>(3) << "001 - 100" << -1;
        // Prefix " A " and a suffix ending in a tab are trimmed before they wrap each number.
        QTest::newRow("prefix and suffix trimmed")
            << "1"
            << "100"
            << " A " << QString::fromUtf16(u"号\t") << "3" << same
            << QString::fromUtf16(u"A001号 - A100号") << -1;
        // Width 17 passes the padding limit seen in formatNumber, so the ends appear unpadded.
        QTest::newRow("width 17 unpadded") << "1"
                                           << "100"
                                           << ""
                                           << ""
                                           << "17" << same << "1 - 100" << -1;
        QTest::newRow("width field empty") << "1"
                                           << "100"
                                           << ""
                                           << ""
                                           << "" << same << "" << int(Field::Width);
        // The raised width is still reported, 4 from the end 1000, even though the empty start
        // makes the preview fail.
        QTest::newRow("raised before the start fails")
            << ""
            << "1000"
            << ""
            << ""
            << "3" << std::optional<int>(4) << "" << int(Field::Start);
        QTest::newRow("end field pasted text") << "1"
                                               << "x1"
                                               << ""
                                               << ""
                                               << "3" << same << "" << int(Field::End);
        // 2147483648 is one past the 32-bit maximum, so the start field fails.
        QTest::newRow("start beyond 32 bits") << "2147483648"
                                              << "100"
                                              << ""
                                              << ""
                                              << "3" << same << "" << int(Field::Start);
    }
    // Only five fields come from the row; the excluded field keeps its default. value_or turns a
    // missing text into the empty string the data column uses for failure.
    void preview() {
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(QString, width);
        QFETCH(std::optional<int>, raised);
        QFETCH(QString, text);
        QFETCH(int, failed);
        Fields f = defaults();
        f.start = start;
        f.end = end;
        f.prefix = prefix;
        f.suffix = suffix;
        f.width = width;
        const Preview p = makePreview(f);
        QCOMPARE(p.raisedWidth, raised);
        QCOMPARE(p.text.value_or(QString()), text);
        QCOMPARE(p.failed ? int(*p.failed) : -1, failed);
    }

    // readPlan trims each field before parsing it, raises the width as the preview does, and stops
    // at the first field, in start, end, width order, that is no whole number.
    void planReadsEveryFieldFirst() {
        Fields f = defaults();
        f.start = " 7 ";
        f.end = "12000";
        f.prefix = " A";
        f.suffix = "B ";
        f.excluded = " 13 ";
        PlanOrError read = readPlan(f);
        QVERIFY(read.plan);
        QCOMPARE(read.plan->start, 7);
        QCOMPARE(read.plan->end, 12000);
        QCOMPARE(read.plan->width, 5); // the end number's digits
        QCOMPARE(read.plan->excluded, QString("13"));
        // The entry for 7: " A" trims to "A", 7 padded to the plan's width 5 gives "00007", "B "
        // trims to "B", so "A00007B".
        QCOMPARE(entryText(*read.plan, 7), QString("A00007B"));

        // With excludeOn cleared the plan carries no excluded text even though the field still
        // holds " 13 ".
        f.excludeOn = false;
        QCOMPARE(readPlan(f).plan->excluded, QString());

        // The first field that is no whole number, in the order start, end, width.
        f = defaults();
        f.end = "";
        f.width = "";
        read = readPlan(f);
        QVERIFY(!read.plan);
        // Both end and width are empty, but End is reported because it is read before Width.
        QCOMPARE(*read.failed, Field::End);
        f.end = "100";
        QCOMPARE(*readPlan(f).failed, Field::Width);
    }

    // How many numbers a plan runs through; the dialog asks above 100,000
    // and refuses above 1,000,000.
    void runSize_data() {
        // size is end - start + 1 counted in 64 bits, and 0 when the start lies after the end, as
        // the row 9 to 3 shows.
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("refused");
        QTest::newRow("defaults") << 1LL << 100LL << 100LL << false << false;
        QTest::newRow("one number") << 5LL << 5LL << 1LL << false << false;
        QTest::newRow("start after end") << 9LL << 3LL << 0LL << false << false;
        QTest::newRow("100,000") << 1LL << 100000LL << 100000LL << false << false;
        // 0 to 100,000 counts both ends, 100,001 numbers, the first size that asks.
        QTest::newRow("100,001") << 0LL << 100000LL << 100001LL << true << false;
        QTest::newRow("1,000,000") << 1LL << 1000000LL << 1000000LL << true << false;
        QTest::newRow("1,000,001") << 1LL << 1000001LL << 1000001LL << true << true;
        QTest::newRow("one zero too many") << 1LL << 2000000000LL << 2000000000LL << true << true;
        // The full 32-bit range holds 4,294,967,296 numbers, more than a 32-bit int can count,
        // which is why the columns are qint64.
        QTest::newRow("the whole range")
            << qint64(-2147483648LL) << 2147483647LL << 4294967296LL << true << true;
    }
    // Only start and end are set on the plan. The boundary rows pin both constants: a size of
    // 100,000 must not pass kAskAbove while 100,001 does, and 1,000,000 and 1,000,001 fall on
    // either side of kMaxRun.
    void runSize() {
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(qint64, size);
        QFETCH(bool, asked);
        QFETCH(bool, refused);
        Plan plan;
        plan.start = start;
        plan.end = end;
        QCOMPARE(NumberGenerator::runSize(plan), size);
        QCOMPARE(size > kAskAbove, asked);
        QCOMPARE(size > kMaxRun, refused);
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestNumberRules)
#include "test_numberrules.moc"
