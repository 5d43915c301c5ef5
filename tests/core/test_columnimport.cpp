// Lists of several columns: rows from pasted text, the header and the
// mapping of columns, the entries made and what is left out.
#include "CoreTestSupport.h"

#include "core/names/ColumnImport.h"
#include "core/store/Store.h"

#include <QTest>

using ColumnImport::Mapping;
using ColumnImport::Rows;

// Lets QTest carry Mapping values in a data column, as the header test does with
// addColumn<Mapping>.
Q_DECLARE_METATYPE(ColumnImport::Mapping)

namespace {

// Builds a Mapping from column indices, where -1 means the column is not mapped. header defaults
// to false, and fields not set here, such as photo, keep Mapping's own defaults.
Mapping mapping(int name, int group = -1, int tickets = -1, bool header = false,
                int composeWith = -1) {
    Mapping m;
    m.name = name;
    m.group = group;
    m.tickets = tickets;
    m.header = header;
    m.composeWith = composeWith;
    return m;
}

// Entries as "title|group|tickets" (tickets "-" when blank).
QStringList entries(const ColumnImport::Prepared& p) {
    QStringList out;
    for (const ColumnImport::Entry& e : p.entries)
        out << QStringLiteral("%1|%2|%3")
                   .arg(e.title, e.group, e.tickets ? QString::number(*e.tickets) : "-");
    return out;
}

// Formats each left-out row as "row:text". Rows count from 1 and include a header row: in the
// namesakes data, "4:…" is the second 张伟/市场部 line.
QStringList listed(const QList<ColumnImport::Listed>& rows) {
    QStringList out;
    for (const ColumnImport::Listed& l : rows)
        out << QStringLiteral("%1:%2").arg(l.row).arg(l.text);
    return out;
}

} // namespace

class TestColumnImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A line without tabs stays one cell. The "ends of lines" case shows that when every tab sits
    // at a line's start or end, nothing is split and the tabs stay in the text.
    void pastedTextBecomesRows_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Rows>("rows");
        QTest::newRow("no tabs: one name a line, blanks kept")
            << "张伟 市场部\r\n李娜\n\n王芳" << Rows{{"张伟 市场部"}, {"李娜"}, {""}, {"王芳"}};
        QTest::newRow("tabs split every line")
            << "姓名\t部门\n张伟\t市场部\r\n李娜\n\t研发部\t"
            << Rows{{"姓名", "部门"}, {"张伟", "市场部"}, {"李娜"}, {"", "研发部", ""}};
        QTest::newRow("final break makes no row") << "a\tb\n" << Rows{{"a", "b"}};
        QTest::newRow("tabs only at the ends of lines are blanks")
            << "Ann\t\n\t\n\tBob" << Rows{{"Ann\t"}, {"\t"}, {"\tBob"}};
        QTest::newRow("empty") << "" << Rows{};
    }
    // hasColumns must agree with the split: it is true only when the first row has more than one
    // cell, so empty text gives false.
    void pastedTextBecomesRows() {
        QFETCH(QString, text);
        QFETCH(Rows, rows);
        QCOMPARE(ColumnImport::rowsFromText(text), rows);
        QCOMPARE(ColumnImport::hasColumns(text), rows.size() > 0 && rows.first().size() > 1);
    }

    // A header is recognised only by caption words in the first row, even padded like " 名字 ".
    // Without one, the name is the first column holding text (index 1 when column 0 is blank). A
    // header lacking a name caption still falls back to column 0.
    void theHeaderIsRecognisedAndMapsColumns_data() {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<Mapping>("expected");
        QTest::newRow("name group tickets")
            << Rows{{"姓名", "部门", "券数"}, {"张伟", "市场部", "2"}} << mapping(0, 1, 2, true);
        QTest::newRow("other order and words")
            << Rows{{"序号", "分组", " 名字 ", "抽奖券数"}, {"1", "研发部", "李娜", "3"}}
            << mapping(2, 1, 3, true);
        QTest::newRow("no header: the first column with text")
            << Rows{{"", "张伟", "市场部"}, {"", "李娜", "研发部"}} << mapping(1);
        QTest::newRow("header without a name column")
            << Rows{{"工号", "部门"}, {"007", "市场部"}} << mapping(0, 1, -1, true);
        QTest::newRow("a name that is a caption word only in a later row")
            << Rows{{"张伟", "市场部"}, {"姓名", "部门"}} << mapping(0);
        QTest::newRow("nothing") << Rows{} << mapping(0);
    }
    // Only name, group, tickets and header are compared here. composeWith and photo are left to
    // the other tests.
    void theHeaderIsRecognisedAndMapsColumns() {
        QFETCH(Rows, rows);
        QFETCH(Mapping, expected);
        const Mapping m = ColumnImport::guessMapping(rows);
        QCOMPARE(m.name, expected.name);
        QCOMPARE(m.group, expected.group);
        QCOMPARE(m.tickets, expected.tickets);
        QCOMPARE(m.header, expected.header);
    }

    // Each row names the stored entries and the rows listed under each reason for leaving a row
    // out.
    void rowsAreSortedAndNothingMergesSilently_data() {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<Mapping>("mapping");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("duplicates");
        QTest::addColumn<QStringList>("blanks");
        QTest::addColumn<QStringList>("badTickets");
        QTest::addColumn<QStringList>("controls");
        const Rows namesakes = {{"姓名", "部门"},
                                {"张伟", "市场部"},
                                {"张伟", "研发部"},
                                {"张伟", "市场部"},
                                {"李娜", ""}};
        // With composeWith on the group column, titles become "name（group）". Row 4 repeats row 2
        // exactly, so it is still a duplicate. 李娜 has a blank group and gets no suffix.
        QTest::newRow("namesakes composed with their group stay distinct")
            << namesakes << mapping(0, 1, -1, true, 1)
            << QStringList{"张伟（市场部）|市场部|-", "张伟（研发部）|研发部|-", "李娜||-"}
            << QStringList{"4:张伟（市场部）"} << QStringList{} << QStringList{} << QStringList{};
        // Without composing, rows 3 and 4 are both duplicates of row 2's 张伟. The entry kept has
        // row 2's group.
        QTest::newRow("namesakes not composed are listed as duplicates")
            << namesakes << mapping(0, 1, -1, true) << QStringList{"张伟|市场部|-", "李娜||-"}
            << QStringList{"3:张伟", "4:张伟"} << QStringList{} << QStringList{} << QStringList{};
        QTest::newRow("the header switched off is an entry")
            << Rows{{"姓名", "部门"}, {"张伟", "市场部"}} << mapping(0, 1)
            << QStringList{"姓名|部门|-", "张伟|市场部|-"} << QStringList{} << QStringList{}
            << QStringList{} << QStringList{};
        // Tickets accept 1 to 1000 after trimming, and a blank cell means none. Rows 4 to 8 ("0",
        // "1001", "2.5", "x", "-2") are listed as bad and not stored.
        QTest::newRow("ticket counts")
            << Rows{{"a", "1"},    {"b", " 1000 "}, {"c", ""},  {"d", "0"},
                    {"e", "1001"}, {"f", "2.5"},    {"g", "x"}, {"h", "-2"}}
            << mapping(0, -1, 1) << QStringList{"a||1", "b||1000", "c||-"} << QStringList{}
            << QStringList{} << QStringList{"4:0", "5:1001", "6:2.5", "7:x", "8:-2"}
            << QStringList{};
        // " Tom " is trimmed, and "tom" then collides with it because ASCII case is folded. "TÖM"
        // and "töm" both stay, so non-ASCII case is not. Rows 2, 3 and 5 (empty, spaces, no cells)
        // are blanks.
        QTest::newRow("blanks and ASCII case")
            << Rows{{" Tom "}, {""}, {"  "}, {"tom"}, {}, {"TÖM"}, {"töm"}} << mapping(0)
            << QStringList{"Tom||-", "TÖM||-", "töm||-"} << QStringList{"4:tom"}
            << QStringList{"2:", "3:", "5:"} << QStringList{} << QStringList{};
        // A control inside a cell lists the row, shown with U+FFFD; row 3 is listed by its name
        // though the ESC is in the group. A break or tab becomes a space, and controls at a cell's
        // ends are dropped, so row 6 stores "f".
        QTest::newRow("control characters are junk, tabs and breaks in a cell are blanks")
            << Rows{{QString::fromLatin1("a\0b", 3), "g"},
                    {"c\x07"
                     "d",
                     "g"},
                    {"d", "g\x1bh"},
                    {QString::fromUtf16(u"e\u0085"), "g"},
                    {"甲\n乙", "g\th"},
                    {"\x01"
                     "f\x1f",
                     "g"}}
            << mapping(0, 1) << QStringList{"甲 乙|g h|-", "f|g|-"} << QStringList{}
            << QStringList{} << QStringList{}
            << QStringList{QString::fromUtf16(u"1:a\uFFFDb"), QString::fromUtf16(u"2:c\uFFFDd"),
                           "3:d", QString::fromUtf16(u"4:e\uFFFD")};
    }
    // QTEST compares each formatted list with the data column of the same name.
    void rowsAreSortedAndNothingMergesSilently() {
        QFETCH(Rows, rows);
        QFETCH(Mapping, mapping);
        const ColumnImport::Prepared p = ColumnImport::prepare(rows, mapping);
        QTEST(entries(p), "stored");
        QTEST(listed(p.duplicates), "duplicates");
        QTEST(listed(p.blanks), "blanks");
        QTEST(listed(p.badTickets), "badTickets");
        QTEST(listed(p.controls), "controls");
    }

    // 李娜 already exists, so the pasted 李娜 with 5 tickets counts as a duplicate. The stored row
    // keeps NULL group and tickets, untouched. Composing on the guessed group keeps both 张伟 rows,
    // and a blank ticket cell stores NULL.
    void entriesAreStoredWithGroupAndTickets() {
        TestEnv env;
        env.addNames({"李娜"});
        const Rows rows = ColumnImport::rowsFromText(
            QStringLiteral("姓名\t部门\t券数\n张伟\t市场部\t2\n张伟\t研发部\t\n李娜\t\t5\n"));
        Mapping m = ColumnImport::guessMapping(rows);
        m.composeWith = m.group;
        const ColumnImport::Prepared p = ColumnImport::prepare(rows, m);
        const RunResult r = ColumnImport::store(testStore(), p.entries);
        QVERIFY(r.complete);
        QCOMPARE(r.counts.stored, 2);
        QCOMPARE(r.counts.duplicates, 1);
        QCOMPARE(env.column("select Title || '/' || ifnull(GroupName, 'NULL') || '/' || "
                            "ifnull(Tickets, 'NULL') from tb_Name order by id"),
                 QStringList(
                     {"李娜/NULL/NULL", "张伟（市场部）/市场部/2", "张伟（研发部）/研发部/NULL"}));
    }

    // A photo column names the file in the photo folder: a path is cut to its
    // last part, a blank cell stores none.
    void aPhotoColumnStoresTheFileName() {
        TestEnv env;
        const Rows rows = ColumnImport::rowsFromText(
            QStringLiteral("姓名\t照片\n张伟\tC:\\照片\\zw.jpg\n李娜\t/home/a/ln.png\n"
                           "王芳\t\n赵六\tzl.jpg\n"));
        // The 照片 caption maps the photo column. Both Windows and POSIX paths are cut to the file
        // name, and the blank cell stores NULL.
        const Mapping m = ColumnImport::guessMapping(rows);
        QCOMPARE(m.photo, 1);
        const RunResult r =
            ColumnImport::store(testStore(), ColumnImport::prepare(rows, m).entries);
        QVERIFY(r.complete);
        QCOMPARE(
            env.column("select Title || '/' || ifnull(PicName, 'NULL') from tb_Name order by id"),
            QStringList({QStringLiteral("张伟/zw.jpg"), QStringLiteral("李娜/ln.png"),
                         QStringLiteral("王芳/NULL"), QStringLiteral("赵六/zl.jpg")}));
    }
};

// Runs the tests with a non-GUI application object, so no display is needed.
QTEST_GUILESS_MAIN(TestColumnImport)
#include "test_columnimport.moc"
