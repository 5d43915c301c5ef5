/*
 * Qt Test cases drive NameListWindow, the window that lists the people in the draw, against a
 * store that each test builds through UiTestEnv. A test seeds prizes and names with addPrize,
 * addNames and raw SQL through exec, opens the window over testStore(), then clicks buttons found
 * by object name. It checks the results through the window's GridAdapter and through SQL read back
 * from the tables. Dialogs are answered ahead of time through Dialogs::Script and checked
 * afterwards in Script::log() or Script::texts(). setStatementObserver records the SQL the window
 * sends, so tests can check how much it reads or that it writes nothing.
 */
#include "TestSupport.h"

#include "core/settings/Settings.h"
#include "core/store/Connection.h"
#include "core/store/Schema.h"
#include "core/store/Statements.h"
#include "ui/common/Dialogs.h"
#include "ui/common/GridAdapter.h"
#include "ui/names/NameListWindow.h"
#include "ui/names/ParticipantRows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using Dialogs::Kind;
using Dialogs::Script;

namespace {

// Collects one grid column in the order the grid shows it. Note that cell() takes the column first
// and then the row, which is the reverse of the loop variable order here.
QStringList gridColumn(const NameListWindow& frm, int column) {
    QStringList out;
    for (int r = 0; r < frm.adapter()->rowCount(); ++r)
        out << frm.adapter()->cell(column, r);
    return out;
}

// Reads the stored titles in id order, which does not depend on how the grid is sorted. Tests use
// it to check what actually reached the table, as opposed to what the grid shows.
QStringList titles(TestEnv& env) {
    return env.column("select Title from tb_Name order by id");
}

// Ann, Bob (wins P2), Cy (wins P1), Dan; P1 has the smaller id.
struct Fixture {
    // A fresh test environment per fixture, so every test starts from the same four names.
    UiTestEnv env;
    // Prize ids kept as text, exactly as addPrize returns them, so they can be spliced into SQL
    // and compared with scalar() results.
    QString p1, p2;
    Fixture() {
        p1 = env.addPrize(QStringLiteral("一等奖"), 1, 1, 2);
        p2 = env.addPrize(QStringLiteral("二等奖"), 2, 1, 1);
        env.addNames({"Ann", "Bob", "Cy", "Dan"});
        // Bob holds P2 and Cy holds P1. The winners view orders by prize id, so it lists Cy before
        // Bob, while the all-entries view lists Bob before Cy.
        env.exec(QStringLiteral("update tb_Name set PrizeID = %1 where Title = 'Bob'").arg(p2));
        env.exec(QStringLiteral("update tb_Name set PrizeID = %1 where Title = 'Cy'").arg(p1));
    }
};

// Opens the cell editor, replaces its whole text, and commits with Return. It then waits until the
// adapter reports that editing has ended. Column 2, the display text, is the default.
void typeIntoCell(NameListWindow& frm, int row, const QString& text, int column = 2) {
    frm.adapter()->editCell(row, column);
    QLineEdit* editor = child<QTableView>(frm, "vst")->viewport()->findChild<QLineEdit*>();
    // A failing QVERIFY returns only from this helper. The failure is still recorded for the
    // running test.
    QVERIFY(editor);
    editor->selectAll();
    editor->insert(text); // typed keys cover ASCII only
    QTest::keyClick(editor, Qt::Key_Return);
    // QTRY_VERIFY keeps processing events until editing ends or its timeout runs out, because the
    // commit does not finish within keyClick.
    QTRY_VERIFY(!frm.adapter()->isEditing());
    QCoreApplication::processEvents(); // the accepted text arrives queued
}

} // namespace

// Each private slot is one test run by QTEST_MAIN. A slot whose name ends in _data supplies the
// rows for the slot of the same name without the suffix, and that slot runs once per row.
class TestFrmName : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Checks the fixed shape of the window: the captions, the order of the buttons, the seven grid
    // columns, their widths, and the hidden id column.
    void layoutAndColumns() {
        UiTestEnv env;
        NameListWindow frm(testStore());
        QCOMPARE(frm.windowTitle(), QStringLiteral("设置名单"));
        QCOMPARE(child<QGroupBox>(frm, "grpNameList")->title(), QStringLiteral("已录入名单"));
        QCOMPARE(child<QGroupBox>(frm, "grpOperate")->title(), QStringLiteral("操作"));
        QStringList captions;
        QLayout* layout = child<QGroupBox>(frm, "grpOperate")->layout();
        // Only items whose widget casts to QPushButton are collected, so spacers and other widgets
        // in the layout do not break the caption list. The list keeps the layout's own order.
        for (int i = 0; i < layout->count(); ++i)
            if (auto* b = qobject_cast<QPushButton*>(layout->itemAt(i)->widget()))
                captions << b->text();
        // The expected order is the order of the items in the grpOperate layout, not the order of
        // the buttons as fields.
        QCOMPARE(captions, QStringList({"查找", "全部名单", "中奖名单", "作废重抽", "新增", "删除",
                                        "选择照片…", "清空全部名单", "清空中奖记录", "生成号码",
                                        "导入名单", "导出全部名单", "导出中奖名单"}));
        QCOMPARE(child<QPushButton>(frm, "btnVoidLucky")->text(), QStringLiteral("作废重抽"));
        QCOMPARE(child<QPushButton>(frm, "btnExportLucky")->objectName(),
                 QStringLiteral("btnExportLucky"));
        QCOMPARE(child<QTableView>(frm, "vst")->objectName(), QStringLiteral("vst"));

        GridAdapter* a = frm.adapter();
        QCOMPARE(a->columnCount(), 7);
        const QStringList expected{"序号",     "id",  "抽奖显示内容(不能重复)", "中奖奖项", "部门",
                                   "抽奖券数", "照片"};
        // Pixel widths per column. The entry for column 1 is never checked, because that column is
        // hidden.
        const QList<int> widths{70, 30, 300, 150, 120, 70, 120};
        for (int c = 0; c < 7; ++c) {
            QCOMPARE(a->columnCaption(c), expected[c]);
            // Column 1, the stored id, is hidden both in the adapter and in the QTableView itself.
            // Every other column is visible.
            QCOMPARE(a->columnVisible(c), c != 1);
            QCOMPARE(child<QTableView>(frm, "vst")->isColumnHidden(c), c == 1);
            if (c != 1)
                QCOMPARE(child<QTableView>(frm, "vst")->columnWidth(c), widths[c]);
        }
        QVERIFY(a->sortable());
    }

    // Compares the two views that loadNameList offers, all entries (false) and winners only
    // (true). The check is on both the SQL sent and the rows shown.
    void loadsAllEntriesOrOnlyTheWinners() {
        Fixture f;
        NameListWindow frm(testStore());
        QStringList sent;
        // Records every statement the store is sent from this point on, in the order sent.
        setStatementObserver([&](const QString& sql) { sent << sql; });
        frm.loadNameList(false);
        // Loading reads the ids only; the texts are read as rows are shown.
        QCOMPARE(sent.size(), 1);
        // The single load statement does not mention Title. This shows that the display texts are
        // not part of the load.
        QVERIFY2(!sent[0].contains("Title"), qPrintable(sent[0]));
        // Column 0 is a running number starting at 1, not the stored id; the id sits in hidden
        // column 1.
        QCOMPARE(gridColumn(frm, 0), QStringList({"1", "2", "3", "4"}));
        // Reading these cells is what fetches the texts, after the load statement was checked.
        QCOMPARE(gridColumn(frm, 2), QStringList({"Ann", "Bob", "Cy", "Dan"}));
        // Entries without a prize show an empty prize cell, not a placeholder.
        QCOMPARE(gridColumn(frm, 3), QStringList({"", "二等奖", "一等奖", ""}));
        QCOMPARE(gridColumn(frm, 1),
                 f.env.column("select id from tb_Name order by id")); // the hidden id
        QCOMPARE(child<QGroupBox>(frm, "grpNameList")->title(),
                 QStringLiteral("已录入名单 - 共 4 个参选人"));

        sent.clear();
        frm.loadNameList(true);
        // The entries' ids only; the prizes are read for their headings.
        const QStringList entries = sent.filter(" from tb_Name ");
        QCOMPARE(entries.size(), 1);
        // The winners view keeps only rows with a PrizeID, orders by the prize id ascending, and
        // still leaves the titles out of the load statement.
        QVERIFY2(entries[0].contains(" where n.PrizeID is not null ") &&
                     entries[0].contains(" order by p.id asc ") && !entries[0].contains("Title"),
                 qPrintable(entries[0]));
        setStatementObserver(nullptr);
        QCOMPARE(gridColumn(frm, 0), QStringList({"1", "2"}));
        // Cy comes first because P1 was created first and so has the smaller id.
        QCOMPARE(gridColumn(frm, 2), QStringList({"Cy", "Bob"})); // by prize id
        QCOMPARE(gridColumn(frm, 3), QStringList({"一等奖", "二等奖"}));
        QCOMPARE(child<QGroupBox>(frm, "grpNameList")->title(),
                 QStringLiteral("已录入名单 - 共 2 个参选人"));
        // The two buttons switch between the views: 4 rows for all entries, 2 rows for the
        // winners.
        child<QPushButton>(frm, "btnAllName")->click();
        QCOMPARE(frm.adapter()->rowCount(), 4);
        child<QPushButton>(frm, "btnLucky")->click();
        QCOMPARE(frm.adapter()->rowCount(), 2);
    }

    // A long list is read a page at a time as it is shown: never the whole
    // list at once, yet every row reads right, wherever it is.
    void aLongListIsReadAsItIsShown() {
        // Uses 60000 rows to check that the grid reads display texts page by page, for the rows it
        // shows or is asked for, and never reads the whole list.
        UiTestEnv env;
        // A recursive CTE inserts n1 through n60000 in one statement, so the ids run from 1 to
        // 60000 in step with the numbers in the titles.
        env.exec("insert into tb_Name(Title) with recursive c(x) as (select 1 union all "
                 "select x + 1 from c where x < 60000) select 'n' || x from c");
        NameListWindow frm(testStore());
        QList<int> idsRead; // ids per statement that reads display texts
        setStatementObserver([&](const QString& sql) {
            // Only statements containing NameTitle are counted, because those read display texts.
            // The ids in one statement are the commas after " in (" plus one; for example, "in
            // (5,6,7)" has 2 commas, so 3 ids.
            if (sql.contains("NameTitle"))
                idsRead << int(sql.section(" in (", 1).count(',')) + 1;
        });
        // Showing the window and processing events lets the view paint, and painting is what
        // triggers the first page reads.
        frm.show();
        QApplication::processEvents();
        QCOMPARE(frm.adapter()->rowCount(), 60000);
        QVERIFY(!idsRead.isEmpty()); // the rows on screen
        // No single read asks for more than one page, ParticipantRows::kPageRows ids.
        for (int n : idsRead)
            QVERIFY(n <= ParticipantRows::kPageRows);
        // Asking for the last row fetches that row's page on demand. Row 59999, counted from zero,
        // holds id 60000, so its text is n60000 and its number is 60000.
        QCOMPARE(frm.adapter()->cell(2, 59999), QStringLiteral("n60000"));
        QCOMPARE(frm.adapter()->cell(0, 59999), QStringLiteral("60000"));
        // A row in the middle reads correctly as well: row 2500 holds n2501.
        QCOMPARE(frm.adapter()->cell(2, 2500), QStringLiteral("n2501"));
        int total = 0;
        for (int n : idsRead)
            total += n;
        // The ids read in total stay below the row count, which shows that the whole list was
        // never fetched.
        QVERIFY2(total < 60000, qPrintable(QString::number(total)));
        setStatementObserver(nullptr);

        // "查找": the last match in display order.
        Script::answerInput(QStringLiteral("N499"));
        // The search does not care about letter case: "N499" matches n499, n4990 to n4999, and
        // n49900 to n49999. The last match in display order is n49999, at row 49998.
        child<QPushButton>(frm, "btnSearch")->click();
        QCOMPARE(frm.adapter()->focusedRow(), 49998); // n49999
        // The focused row follows a sort; the first click sorts descending.
        frm.adapter()->headerClick(Qt::LeftButton, 2);
        // Descending order puts n9999 ahead of n60000, so these texts compare character by
        // character. Column 0 shows 9999, which shows that the running number travels with its row
        // instead of being renumbered.
        QCOMPARE(frm.adapter()->cell(2, 0), QStringLiteral("n9999"));
        QCOMPARE(frm.adapter()->cell(0, 0), QStringLiteral("9999"));
        // After the sort the focus is still on n49999, wherever that row has moved.
        QCOMPARE(frm.adapter()->cell(2, frm.adapter()->focusedRow()), QStringLiteral("n49999"));
        QCOMPARE(child<QGroupBox>(frm, "grpNameList")->title(),
                 QStringLiteral("已录入名单 - 共 60000 个参选人"));
        // The window is still enabled after the long load, the search and the sort.
        QVERIFY(frm.isEnabled());
    }

    // Sorting the list read from the file gives the order the grid gives
    // rows it holds itself, click after click (numbers, letter case, equal
    // texts keeping their order).
    void sortingReadRowsMatchesHeldRows() {
        // Builds a second GridAdapter over a plain QTableView that holds the same rows in memory.
        // The same header clicks go to both grids, and every column must come out equal, so the
        // sort done while reading rows must match the grid's own sort.
        UiTestEnv env;
        const QString p = env.addPrize(QStringLiteral("一等奖"), 5, 5, 1);
        // The texts mix whole numbers, decimals, malformed numbers, upper and lower case pairs,
        // and a Chinese name. These are the cases where a text order and a number order can
        // differ.
        env.addNames({"10", "9", "2.5", "abc", "ABC", "abd", QStringLiteral("张三"), "9.4", "1.2.3",
                      ".5", "5.", "b", "B", "9.6", "x"});
        // Three winners share one prize title, and the rest have an empty prize cell. A sort on
        // column 3 therefore has many equal keys, which tests that equal rows keep their order.
        env.exec(QStringLiteral("update tb_Name set PrizeID = %1 where Title in ('9', 'B', 'x')")
                     .arg(p));
        NameListWindow frm(testStore());
        frm.show();
        QList<QStringList> rows;
        // Copies the first four columns as the window shows them; the photo and the other later
        // columns are left out.
        for (int r = 0; r < frm.adapter()->rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < 4; ++c)
                row << frm.adapter()->cell(c, r);
            rows << row;
        }
        QTableView view;
        GridAdapter held(&view, true);
        for (int c = 0; c < 4; ++c)
            held.addColumn(frm.adapter()->columnCaption(c), 50, true);
        fillGrid(&held, rows);
        // Column 2 is clicked twice to sort descending and then ascending. The clicks then move to
        // the prize, the number and the hidden id columns. The two clicks on 3 at the end cover
        // both directions on the column with the most ties.
        for (int column : {2, 2, 3, 0, 1, 2, 3, 3}) {
            frm.adapter()->headerClick(Qt::LeftButton, column);
            held.headerClick(Qt::LeftButton, column);
            for (int c = 0; c < 4; ++c) {
                QStringList read, kept;
                // The held grid's row count drives the loop. It equals the window's row count
                // because it was filled from every row the window had.
                for (int r = 0; r < held.rowCount(); ++r) {
                    read << frm.adapter()->cell(c, r);
                    kept << held.cell(c, r);
                }
                QCOMPARE(read, kept);
            }
        }
    }

    // Hiding the window and showing it again reloads the list, so rows added meanwhile appear and
    // any header sort is dropped.
    void everyShowReloadsAndDropsTheSort() {
        Fixture f;
        NameListWindow frm(testStore());
        frm.show();
        QCOMPARE(frm.adapter()->rowCount(), 4);
        // The first click on a header sorts descending, so Dan comes first.
        frm.adapter()->headerClick(Qt::LeftButton, 2); // descending
        QCOMPARE(gridColumn(frm, 2).first(), QStringLiteral("Dan"));
        // Eve is written straight into the store while the window is open. She must not appear
        // until the next show.
        f.env.addNames({"Eve"});
        frm.hide();
        frm.show();
        // Back in id order, with Eve included, so the earlier descending sort is gone.
        QCOMPARE(gridColumn(frm, 2), QStringList({"Ann", "Bob", "Cy", "Dan", "Eve"}));
        QCOMPARE(child<QGroupBox>(frm, "grpNameList")->title(),
                 QStringLiteral("已录入名单 - 共 5 个参选人"));
    }

    // Each row gives the text typed into the search box and the row expected to hold the focus
    // afterwards. In the three "nothing happens" cases, row 0 stays focused, the row the test
    // selects before searching.
    void searchFocusesTheLastMatch_data() {
        QTest::addColumn<QString>("answer"); // "<cancel>" for Cancel
        QTest::addColumn<int>("focused");
        // "an" matches Ann, Joanna and Dan, and Dan is the last of these, at row 3.
        QTest::newRow("last of several") << "an" << 3;
        // "abc" matches xABCy at row 2 even though the case differs.
        QTest::newRow("letter case ignored") << "abc" << 2;
        QTest::newRow("no match: nothing happens") << "zzz" << 0;
        QTest::newRow("empty text: nothing happens") << "" << 0;
        QTest::newRow("cancel: nothing happens") << "<cancel>" << 0;
    }
    void searchFocusesTheLastMatch() {
        QFETCH(QString, answer);
        QFETCH(int, focused);
        UiTestEnv env;
        env.addNames({"Ann", "Joanna", "xABCy", "Dan"});
        NameListWindow frm(testStore());
        frm.show();
        frm.adapter()->selectRow(0, true);
        // "<cancel>" becomes an empty optional, which plays the Cancel button of the input box.
        Script::answerInput(answer == "<cancel>" ? std::nullopt : std::optional<QString>(answer));
        child<QPushButton>(frm, "btnSearch")->click();
        // Exactly one input box is asked in every case: cancelling or giving no match does not
        // lead to a second box.
        QCOMPARE(Script::log().size(), 1);
        QCOMPARE(Script::log()[0].kind, Kind::Input);
        QCOMPARE(Script::log()[0].caption, QStringLiteral("请输入抽奖显示内容"));
        QCOMPARE(Script::log()[0].text, QStringLiteral("关键字："));
        QCOMPARE(Script::log()[0].detail, QString());
        QCOMPARE(frm.adapter()->focusedRow(), focused);
        // The row with the focus is also the selected row, so the user can see the match.
        QVERIFY(
            child<QTableView>(frm, "vst")->selectionModel()->isRowSelected(focused, QModelIndex()));
    }

    // onEditing is the adapter's callback for whether a cell may be edited. The test checks it
    // directly for every column and then by clicking on the grid.
    void onlyTheDisplayTextIsEditable() {
        Fixture f;
        NameListWindow frm(testStore());
        frm.show();
        // The callback must be set before it can be called.
        QVERIFY(frm.adapter()->onEditing);
        for (int c = 0; c < 7; ++c)
            QCOMPARE(frm.adapter()->onEditing(0, c), c == 2 || c >= 4);
        // A row not stored yet has only its text to type.
        child<QPushButton>(frm, "btnAdd")->click();
        // Row 4 is the row that was just added. Only its display text may be edited until it is
        // stored.
        for (int c = 0; c < 7; ++c)
            QCOMPARE(frm.adapter()->onEditing(4, c), c == 2);
        auto centre = [&](int row, int column) {
            return child<QTableView>(frm, "vst")
                ->visualRect(child<QTableView>(frm, "vst")->model()->index(row, column))
                .center();
        };
        // Clicks on the number column and the prize column do not open an editor.
        QTest::mouseClick(child<QTableView>(frm, "vst")->viewport(), Qt::LeftButton, {},
                          centre(1, 0));
        QVERIFY(!frm.adapter()->isEditing());
        QTest::mouseClick(child<QTableView>(frm, "vst")->viewport(), Qt::LeftButton, {},
                          centre(1, 3));
        QVERIFY(!frm.adapter()->isEditing());
        QTest::mouseClick(child<QTableView>(frm, "vst")->viewport(), Qt::LeftButton, {},
                          centre(1, 2));
        // A single click on a text cell opens the editor straight away, without a second click or
        // a delay.
        QVERIFY(frm.adapter()->isEditing()); // at once
        QLineEdit* editor = child<QTableView>(frm, "vst")->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        // The editor opens holding the current text of row 1, which is Bob.
        QCOMPARE(editor->text(), QStringLiteral("Bob"));
    }

    // Typing over a stored text saves it. A title with an apostrophe is stored exactly as typed,
    // and no dialog appears.
    void editingStoresTheNewText() {
        Fixture f;
        NameListWindow frm(testStore());
        frm.show();
        typeIntoCell(frm, 0, QStringLiteral("O'Neil"));
        QCOMPARE(titles(f.env), QStringList({"O'Neil", "Bob", "Cy", "Dan"}));
        QCOMPARE(gridColumn(frm, 2), QStringList({"O'Neil", "Bob", "Cy", "Dan"}));
        QCOMPARE(Script::log().size(), 0);
    }

    // The group and the ticket count show beside the text and are edited in
    // place; a count that is not a whole number 1..1000 is refused.
    void groupAndTicketsAreShownAndEdited_data() {
        // Column 4 is the group and column 5 the ticket count. An empty error means the value must
        // be accepted.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("error");  // empty: stored
        QTest::addColumn<QString>("stored"); // the column's value for Bob afterwards
        const QString bad = QStringLiteral("抽奖券数必须是 1 到 1000 的整数！");
        // Spaces around a group name are trimmed before it is stored.
        QTest::newRow("group") << 4 << QStringLiteral(" 研发部 ") << QString() << "研发部";
        // An emptied group is stored as NULL; coalesce turns that NULL into "<null>" so it can be
        // compared.
        QTest::newRow("group emptied") << 4 << QString() << QString() << "<null>";
        // 1000 is the upper bound and is accepted. Every refused count leaves Bob's earlier 3 in
        // place.
        QTest::newRow("tickets") << 5 << "1000" << QString() << "1000";
        QTest::newRow("tickets 0") << 5 << "0" << bad << "3";
        QTest::newRow("tickets 1001") << 5 << "1001" << bad << "3";
        QTest::newRow("tickets 2.5") << 5 << "2.5" << bad << "3";
        QTest::newRow("tickets -2") << 5 << "-2" << bad << "3";
        QTest::newRow("tickets text") << 5 << QStringLiteral("三") << bad << "3";
        QTest::newRow("tickets empty") << 5 << QString() << bad << "3";
    }
    void groupAndTicketsAreShownAndEdited() {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QString, error);
        QFETCH(QString, stored);
        Fixture f;
        f.env.exec(QStringLiteral("update tb_Name set GroupName = '市场部', Tickets = 3 "
                                  "where Title = 'Bob'"));
        // Dan is given a ticket count that is not a number, to show that such a value is displayed
        // as it is stored.
        f.env.exec("update tb_Name set Tickets = 'x' where Title = 'Dan'");
        NameListWindow frm(testStore());
        frm.show();
        QCOMPARE(gridColumn(frm, 4), QStringList({"", QStringLiteral("市场部"), "", ""}));
        // NULL counts as one ticket; another client's unusable value shows as it is.
        QCOMPARE(gridColumn(frm, 5), QStringList({"1", "3", "1", "x"}));
        // Row 1 is Bob in the all-entries view.
        typeIntoCell(frm, 1, typed, column);
        // A refused value shows exactly one error box with the range message. An accepted value
        // shows none.
        QCOMPARE(Script::texts(Kind::Error), error.isEmpty() ? QStringList() : QStringList{error});
        const QString name = column == 4 ? "GroupName" : "Tickets";
        QCOMPARE(f.env.scalar("select coalesce(" + name +
                              ", '<null>') from tb_Name "
                              "where Title = 'Bob'"),
                 stored);
        // A NULL is shown as an empty cell; any other stored value is shown as it is.
        QCOMPARE(frm.adapter()->cell(column, 1), stored == "<null>" ? QString() : stored);
        QCOMPARE(frm.adapter()->focusedRow(), 1); // the edited entry stays in view
        // Editing a group or a ticket count never changes any title.
        QCOMPARE(titles(f.env), QStringList({"Ann", "Bob", "Cy", "Dan"}));
    }

    // A photo is chosen from anywhere and copied into Data/人员照片, or named in
    // place by a file already there; a name of no file there is refused.
    void photosAreChosenOrNamed() {
        // The source file lies outside the data folder, and its bytes are not checked as an image.
        Fixture f;
        QDir().mkpath(f.env.dir() + "elsewhere");
        const QString source = f.env.dir() + QStringLiteral("elsewhere/鲍勃.png");
        QFile png(source);
        QVERIFY(png.open(QIODevice::WriteOnly));
        png.write("not checked here");
        png.close();
        NameListWindow frm(testStore());
        frm.show();
        // Nothing focused: nothing is asked.
        child<QPushButton>(frm, "btnPhoto")->click();
        // With no row focused, the photo button does not open a file dialog at all.
        QCOMPARE(Script::texts(Kind::OpenFile), QStringList());
        Script::clear();
        // Bob, row 1, gets the focus so the photo button has a row to work on.
        frm.adapter()->selectRow(1, true);
        Script::answerOpenFile(source);
        child<QPushButton>(frm, "btnPhoto")->click();
        QCOMPARE(Script::texts(Kind::Error), QStringList());
        // The chosen file is copied into the 人员照片 folder under its own name. Only that file name
        // is stored in PicName and shown in column 6.
        QVERIFY(QFile::exists(f.env.dataDir() + QStringLiteral("人员照片/鲍勃.png")));
        QCOMPARE(f.env.scalar("select PicName from tb_Name where Title = 'Bob'"),
                 QStringLiteral("鲍勃.png"));
        QCOMPARE(frm.adapter()->cell(6, 1), QStringLiteral("鲍勃.png"));
        QCOMPARE(frm.adapter()->focusedRow(), 1);
        // Chosen again from the folder itself: the photo stays there.
        Script::clear();
        Script::answerOpenFile(f.env.dataDir() + QStringLiteral("人员照片/鲍勃.png"));
        child<QPushButton>(frm, "btnPhoto")->click();
        QCOMPARE(Script::texts(Kind::Error), QStringList());
        QVERIFY(QFile::exists(f.env.dataDir() + QStringLiteral("人员照片/鲍勃.png")));

        // Named in place: a file of the folder is taken, another name refused.
        typeIntoCell(frm, 0, QStringLiteral("鲍勃.png"), 6);
        // Typing a file name into column 6 for Ann is accepted, because that file already exists
        // in the folder.
        QCOMPARE(f.env.scalar("select PicName from tb_Name where Title = 'Ann'"),
                 QStringLiteral("鲍勃.png"));
        // A name with no file behind it, and a name that climbs out of the folder with "..", each
        // give one error box and leave Ann's PicName unchanged.
        for (const QString& name : {QStringLiteral("无此人.png"), QStringLiteral("../Data.dll")}) {
            Script::clear();
            typeIntoCell(frm, 0, name, 6);
            QCOMPARE(Script::texts(Kind::Error).size(), 1);
            QCOMPARE(f.env.scalar("select PicName from tb_Name where Title = 'Ann'"),
                     QStringLiteral("鲍勃.png"));
        }
        // An empty photo name clears PicName to NULL.
        typeIntoCell(frm, 0, QString(), 6);
        QCOMPARE(
            f.env.scalar("select coalesce(PicName, '<null>') from tb_Name where Title = 'Ann'"),
            QStringLiteral("<null>"));
    }

    // "查找" finds by group as well, the last match in list order.
    void searchFindsByGroupToo() {
        // Bob and Ann share a group, Cy has a group that contains "&", and the titles include an
        // apostrophe and a non-ASCII capital. Each search starts again with row 0 focused, so a
        // row of -1 in the cases means the focus did not move.
        UiTestEnv env;
        env.addNames({"Ann", "Bob", "Cy", "Dan", "O'Neil", QStringLiteral("Ärne")});
        env.exec(QStringLiteral(
            "update tb_Name set GroupName = '市场部' where Title in ('Ann', 'Bob')"));
        env.exec("update tb_Name set GroupName = 'R&D' where Title = 'Cy'");
        NameListWindow frm(testStore());
        frm.show();
        // Only A-Z fold; a quote is text; % and _ match only themselves.
        const QList<std::pair<QString, int>> cases{{QStringLiteral("市场"), 1},
                                                   {"r&d", 2},
                                                   {"an", 3},
                                                   {"d", 3},
                                                   {"o'n", 4},
                                                   {"O'N", 4},
                                                   {"%", -1},
                                                   {"_", -1},
                                                   {QStringLiteral("ärne"), -1},
                                                   {QStringLiteral("Ärne"), 5},
                                                   {"zzz", -1}};
        // Each case selects row 0 first. A search that finds nothing therefore leaves the focus on
        // row 0, and the check treats -1 as 0.
        for (const auto& [text, row] : cases) {
            frm.adapter()->selectRow(0, false);
            Script::answerInput(text);
            child<QPushButton>(frm, "btnSearch")->click();
            QVERIFY2(frm.adapter()->focusedRow() == (row == -1 ? 0 : row), qPrintable(text));
        }
        // After a sort, the last match in the order shown.
        frm.adapter()->headerClick(Qt::LeftButton, 2); // the first click sorts descending
        // After the descending sort Ann is last, and "n" matches Ann, Dan, O'Neil and Ärne. The
        // last of these in the order shown is Ann, at row 5.
        QCOMPARE(gridColumn(frm, 2).last(), QStringLiteral("Ann"));
        frm.adapter()->selectRow(0, false);
        Script::answerInput("n");
        child<QPushButton>(frm, "btnSearch")->click();
        QCOMPARE(frm.adapter()->focusedRow(), 5);
    }

    // "BOB" differs from the stored Bob only in letter case, and it is still refused as a
    // duplicate. The error box has the caption 错误, and neither the store nor the grid changes.
    void aDuplicateEditIsRefusedAndBothEntriesStay() {
        Fixture f;
        NameListWindow frm(testStore());
        frm.show();
        typeIntoCell(frm, 0, QStringLiteral("BOB"));
        QCOMPARE(Script::texts(Kind::Error), QStringList({"抽奖名单已存在！"}));
        QCOMPARE(Script::log()[0].caption, QStringLiteral("错误"));
        QCOMPARE(titles(f.env), QStringList({"Ann", "Bob", "Cy", "Dan"}));
        QCOMPARE(gridColumn(frm, 2), QStringList({"Ann", "Bob", "Cy", "Dan"}));
    }

    // Adding a row puts an empty, unstored row at the end and focuses it. Typing its text then
    // stores it and fills in its hidden id.
    void aNewRowIsStoredWhenItsTextIsTyped() {
        Fixture f;
        NameListWindow frm(testStore());
        frm.show();
        child<QPushButton>(frm, "btnAdd")->click();
        QCOMPARE(frm.adapter()->rowCount(), 5);
        QCOMPARE(frm.adapter()->focusedRow(), 4);
        // An empty hidden id marks the row as not stored yet, and the store still holds four
        // titles.
        QCOMPARE(frm.adapter()->cell(1, 4), QString()); // not stored yet
        QCOMPARE(titles(f.env).size(), 4);
        typeIntoCell(frm, 4, QStringLiteral("Eve"));
        QCOMPARE(titles(f.env), QStringList({"Ann", "Bob", "Cy", "Dan", "Eve"}));
        // The stored row replaces the new row in place, so the count stays at 5, and row 4 stays
        // focused and selected.
        QCOMPARE(frm.adapter()->rowCount(), 5);
        QCOMPARE(frm.adapter()->focusedRow(), 4);
        QVERIFY(child<QTableView>(frm, "vst")->selectionModel()->isRowSelected(4, QModelIndex()));
        QCOMPARE(frm.adapter()->cell(2, 4), QStringLiteral("Eve"));
        QVERIFY(!frm.adapter()->cell(1, 4).isEmpty());
        QCOMPARE(child<QGroupBox>(frm, "grpNameList")->title(),
                 QStringLiteral("已录入名单 - 共 5 个参选人"));
    }

    // Reloading drops an added row that never got a text; nothing was stored for it.
    void anUnusedNewRowVanishesAtTheNextLoad() {
        Fixture f;
        NameListWindow frm(testStore());
        frm.show();
        child<QPushButton>(frm, "btnAdd")->click();
        child<QPushButton>(frm, "btnAllName")->click();
        QCOMPARE(frm.adapter()->rowCount(), 4);
    }

    // Editing a title from the winners view stores it and then shows all entries. The entry keeps
    // its PrizeID.
    void editingAWinnerSwitchesToAllEntries() {
        Fixture f;
        NameListWindow frm(testStore());
        frm.show();
        child<QPushButton>(frm, "btnLucky")->click();
        QCOMPARE(gridColumn(frm, 2), QStringList({"Cy", "Bob"}));
        typeIntoCell(frm, 1, QStringLiteral("Bobby"));
        QCOMPARE(titles(f.env), QStringList({"Ann", "Bobby", "Cy", "Dan"}));
        QCOMPARE(gridColumn(frm, 2), QStringList({"Ann", "Bobby", "Cy", "Dan"}));
        QCOMPARE(child<QGroupBox>(frm, "grpNameList")->title(),
                 QStringLiteral("已录入名单 - 共 4 个参选人"));
        // The entry keeps its prize.
        QCOMPARE(f.env.scalar("select PrizeID from tb_Name where Title = 'Bobby'"), f.p2);
    }

    // In the "a winner" rows, the test switches to the winners view (Cy, Bob) before deleting. Row
    // 1 is Bob in both views, so removeAt(row) applies to both.
    void deleteAsksFirst_data() {
        QTest::addColumn<int>("row"); // in the all-entries view
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("question");
        // Each expected log row reads event, prize id, prize, title, joined with "|". The prize id
        // is written as P2 because the real id is only known at run time.
        QTest::addColumn<QStringList>("logged"); // draw log rows "event|prize id|prize|title"
        const QString plain = QStringLiteral("删除后不能恢复，是否确定删除：Ann ？");
        // The question for a winner adds a second paragraph after "\r" naming the prize, so the
        // user sees that the prize is lost as well.
        const QString winner =
            QStringLiteral("删除后不能恢复，是否确定删除：Bob ？\r注意：“Bob”已中奖（二等奖），"
                           "删除后该中奖记录作废、名额空出，抽奖记录中会记下这次删除。");
        QTest::newRow("No") << 0 << false << plain << QStringList();
        QTest::newRow("Yes") << 0 << true << plain << QStringList();
        QTest::newRow("a winner, No") << 1 << false << winner << QStringList();
        QTest::newRow("a winner, Yes")
            << 1 << true << winner << QStringList({QStringLiteral("删除中奖者|P2|二等奖|Bob")});
    }
    void deleteAsksFirst() {
        QFETCH(int, row);
        QFETCH(bool, yes);
        QFETCH(QString, question);
        QFETCH(QStringList, logged);
        Fixture f;
        NameListWindow frm(testStore());
        // Counts winnersChanged, which fires only when a winner is actually deleted.
        QSignalSpy voided(&frm, &NameListWindow::winnersChanged);
        frm.show();
        if (row == 1) {
            // From the winners view (Cy, Bob); a delete reloads all entries.
            child<QPushButton>(frm, "btnLucky")->click();
        }
        frm.adapter()->selectRow(row, true);
        Script::answerYes(yes);
        child<QPushButton>(frm, "btnDelete")->click();
        QCOMPARE(Script::texts(Kind::Question), QStringList({question}));
        QStringList expected{"Ann", "Bob", "Cy", "Dan"};
        if (yes)
            expected.removeAt(row);
        QCOMPARE(titles(f.env), expected);
        // A Yes reloads all entries, which leaves 3 rows. A No stays in the current view, which is
        // 4 rows for all entries and 2 rows for the winners view.
        QCOMPARE(frm.adapter()->rowCount(), yes ? 3 : (row == 0 ? 4 : 2));
        // Rows with the 中奖 event are left out, so only entries written by the delete are compared.
        QStringList log = f.env.column(
            "select Event || '|' || PrizeID || '|' || PrizeName || '|' || Title from tb_DrawLog "
            "where Event <> '中奖' order by id");
        // Replaces the run-time prize id in the second field with P2, so that the expected rows
        // can be written as fixed text.
        log.replaceInStrings(QRegularExpression("^([^|]*)\\|" + f.p2 + "\\|"), "\\1|P2|");
        QCOMPARE(log, logged);
        // Deleting someone without a prize does not emit winnersChanged.
        QCOMPARE(voided.count(), row == 1 && yes ? 1 : 0);
        // The place is free again.
        QCOMPARE(f.env.scalar(
                     QStringLiteral("select count(*) from tb_Name where PrizeID = %1").arg(f.p2)),
                 row == 1 && yes ? "0" : "1");
    }

    // With no row focused, Delete asks nothing and changes nothing.
    void deleteWithoutAFocusedRowDoesNothing() {
        Fixture f;
        NameListWindow frm(testStore());
        frm.show();
        child<QPushButton>(frm, "btnDelete")->click();
        QCOMPARE(Script::log().size(), 0);
        QCOMPARE(titles(f.env).size(), 4);
    }

    // Just after the window opens, the grid has the keyboard focus but no row is focused. Delete
    // must still do nothing, even though a Yes is waiting.
    void deleteRightAfterOpeningTheWindowDoesNothing() {
        Fixture f;
        NameListWindow frm(testStore());
        frm.show();
        QApplication::setActiveWindow(&frm); // the grid, first in the tab order, gets the focus
        // Checks that the first condition really holds: the grid has the focus.
        QVERIFY(child<QTableView>(frm, "vst")->hasFocus());
        Script::answerYes(true);
        child<QPushButton>(frm, "btnDelete")->click();
        QCOMPARE(Script::log().size(), 0);
        QCOMPARE(titles(f.env).size(), 4);
    }

    // Deleting the unstored new row still asks, with an empty name, but it sends no delete or
    // update. Only the reload that drops the row runs.
    void deletingAnUnstoredRowSendsNoStatement() {
        Fixture f;
        NameListWindow frm(testStore());
        frm.show();
        child<QPushButton>(frm, "btnAdd")->click();
        QStringList sent;
        setStatementObserver([&](const QString& sql) { sent << sql; });
        Script::answerYes(true);
        child<QPushButton>(frm, "btnDelete")->click();
        QCOMPARE(Script::texts(Kind::Question), QStringList({"删除后不能恢复，是否确定删除： ？"}));
        setStatementObserver(nullptr);
        // The list is not empty because the reload's reads are in it, which shows the observer was
        // recording.
        QVERIFY(!sent.isEmpty()); // the reload
        for (const QString& sql : sent)
            QVERIFY2(!sql.contains("delete") && !sql.contains("update"), qPrintable(sql));
        QCOMPARE(Script::texts(Kind::Error), QStringList());
        QCOMPARE(Script::texts(Kind::Message), QStringList());
        QCOMPARE(frm.adapter()->rowCount(), 4);
        QCOMPARE(titles(f.env).size(), 4);
    }

    // The first click has no Yes queued and deletes nothing. The second click, after a Yes,
    // empties the table, the grid and the count in the group title.
    void clearAllEntries() {
        Fixture f;
        NameListWindow frm(testStore());
        frm.show();
        child<QPushButton>(frm, "btnClean")->click(); // No
        QCOMPARE(Script::texts(Kind::Question),
                 QStringList({"将清空全部名单，且不能恢复，是否继续清空？"}));
        QCOMPARE(titles(f.env).size(), 4);
        Script::answerYes(true);
        child<QPushButton>(frm, "btnClean")->click();
        QCOMPARE(titles(f.env), QStringList());
        QCOMPARE(frm.adapter()->rowCount(), 0);
        QCOMPARE(child<QGroupBox>(frm, "grpNameList")->title(),
                 QStringLiteral("已录入名单 - 共 0 个参选人"));
    }

    void voidAsksNamingThePersonAndThePrize_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    // Voids Bob's prize from the winners view. With Yes the prize is taken away, winnersChanged
    // fires once, and the winners view reloads without him. With No nothing changes.
    void voidAsksNamingThePersonAndThePrize() {
        QFETCH(bool, yes);
        Fixture f;
        NameListWindow frm(testStore());
        QSignalSpy voided(&frm, &NameListWindow::winnersChanged);
        frm.show();
        child<QPushButton>(frm, "btnLucky")->click();
        QCOMPARE(gridColumn(frm, 2), QStringList({"Cy", "Bob"}));
        frm.adapter()->selectRow(1, true); // Bob
        Script::answerYes(yes);
        child<QPushButton>(frm, "btnVoidLucky")->click();
        QCOMPARE(Script::texts(Kind::Question),
                 QStringList({"确定作废“Bob”的中奖资格（二等奖）并重新抽取该名额吗？"}));
        QCOMPARE(voided.count(), yes ? 1 : 0);
        // The entry stays, without its prize; the winners view is shown again.
        QCOMPARE(titles(f.env), QStringList({"Ann", "Bob", "Cy", "Dan"}));
        // ifnull turns a removed PrizeID into the text NULL, so both outcomes can be compared as
        // strings.
        QCOMPARE(f.env.scalar("select ifnull(PrizeID, 'NULL') from tb_Name where Title = 'Bob'"),
                 yes ? QStringLiteral("NULL") : f.p2);
        QCOMPARE(gridColumn(frm, 2), yes ? QStringList({"Cy"}) : QStringList({"Cy", "Bob"}));
        QCOMPARE(Script::texts(Kind::Error), QStringList());
        child<QPushButton>(frm, "btnAllName")->click();
        // In the all-entries view Bob's prize cell is empty only after a Yes; Cy keeps 一等奖.
        QCOMPARE(gridColumn(frm, 3), QStringList({"", yes ? "" : "二等奖", "一等奖", ""}));
    }

    // While setDrawRolling(true) is in force, Void gives an error box instead of a question, and
    // Cy keeps P1.
    void voidIsRefusedWhileARoundRolls() {
        Fixture f;
        NameListWindow frm(testStore());
        QSignalSpy voided(&frm, &NameListWindow::winnersChanged);
        frm.show();
        child<QPushButton>(frm, "btnLucky")->click();
        frm.adapter()->selectRow(0, true); // Cy
        frm.setDrawRolling(true);
        Script::answerYes(true);
        child<QPushButton>(frm, "btnVoidLucky")->click();
        QCOMPARE(Script::texts(Kind::Question), QStringList());
        QCOMPARE(Script::texts(Kind::Error),
                 QStringList({"正在抽奖，请先在抽奖界面按空格键停止本轮抽奖，再作废重抽。"}));
        QCOMPARE(f.env.scalar("select PrizeID from tb_Name where Title = 'Cy'"), f.p1);
        // Once rolling is off, the same press asks and voids Cy's prize, and winnersChanged fires
        // once.
        frm.setDrawRolling(false);
        child<QPushButton>(frm, "btnVoidLucky")->click();
        QCOMPARE(f.env.scalar("select ifnull(PrizeID, 'NULL') from tb_Name where Title = 'Cy'"),
                 QStringLiteral("NULL"));
        QCOMPARE(voided.count(), 1);
    }

    // Several voids in a row, each from the winners view it leaves behind;
    // a row that holds no prize (any more) is refused.
    void voidsInARowAndRowsWithoutAPrize() {
        // Each void reloads the winners view, so row 0 is always the next remaining winner: Cy
        // first, then Bob.
        Fixture f;
        NameListWindow frm(testStore());
        frm.show();
        child<QPushButton>(frm, "btnLucky")->click();
        for (int i = 0; i < 2; ++i) {
            frm.adapter()->selectRow(0, true);
            Script::answerYes(true);
            child<QPushButton>(frm, "btnVoidLucky")->click();
        }
        QCOMPARE(frm.adapter()->rowCount(), 0);
        // Both voided entries have VoidPrizeID set, although their PrizeID is now empty.
        QCOMPARE(f.env.scalar("select count(*) from tb_Name where VoidPrizeID is not null"), "2");
        child<QPushButton>(frm, "btnAllName")->click();
        // Ann never had a prize, and Bob's prize was voided above. Both are refused with an error
        // and no question.
        frm.adapter()->selectRow(0, true); // Ann never won
        child<QPushButton>(frm, "btnVoidLucky")->click();
        frm.adapter()->selectRow(1, true); // Bob's win is voided already
        child<QPushButton>(frm, "btnVoidLucky")->click();
        QCOMPARE(Script::texts(Kind::Error),
                 QStringList({"“Ann”没有中奖，不能作废。", "“Bob”没有中奖，不能作废。"}));
        // The two questions come from the two voids that went through. The refusals asked nothing.
        QCOMPARE(Script::texts(Kind::Question).size(), 2);
        // One 作废 row is logged per void that went through.
        QCOMPARE(f.env.scalar("select count(*) from tb_DrawLog where Event = '作废'"), "2");
    }

    // The first click, with no Yes queued, keeps both winners. After Yes, every PrizeID is
    // cleared, and even from the winners view the grid shows all four entries with empty prize
    // cells.
    void clearAllWinnerRecords() {
        Fixture f;
        NameListWindow frm(testStore());
        frm.show();
        child<QPushButton>(frm, "btnCleanAllLucky")->click(); // No
        QCOMPARE(Script::texts(Kind::Question),
                 QStringList({"将清空全部中奖记录，且不能恢复，是否继续清空？"}));
        QCOMPARE(f.env.scalar("select count(*) from tb_Name where PrizeID is not null"), "2");
        Script::answerYes(true);
        child<QPushButton>(frm, "btnLucky")->click();
        child<QPushButton>(frm, "btnCleanAllLucky")->click();
        QCOMPARE(f.env.scalar("select count(*) from tb_Name where PrizeID is not null"), "0");
        QCOMPARE(gridColumn(frm, 2), QStringList({"Ann", "Bob", "Cy", "Dan"}));
        QCOMPARE(gridColumn(frm, 3), QStringList({"", "", "", ""}));
    }

    // The expected rows are separated by tabs and end in CRLF. Each row has a trailing tab and the
    // columns number, title, prize, group, tickets and photo, without the hidden id. A NULL ticket
    // count is written as 1.
    void exports_data() {
        QTest::addColumn<bool>("winners");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QByteArray>("rows");
        QTest::newRow("all") << false << "全部名单"
                             << QStringLiteral("1\tAnn\t\t\t1\t\t\r\n2\tBob\t二等奖\t\t1\t\t\r\n"
                                               "3\tCy\t一等奖\t\t1\t\t\r\n4\tDan\t\t\t1\t\t\r\n")
                                    .toUtf8();
        QTest::newRow("winners")
            << true << "中奖名单"
            << QStringLiteral("1\tCy\t一等奖\t\t1\t\t\r\n2\tBob\t二等奖\t\t1\t\t\r\n").toUtf8();
    }
    // The test starts in the winners view, so the "all" row checks that exporting everything also
    // switches the grid to all entries.
    void exports() {
        QFETCH(bool, winners);
        QFETCH(QString, prefix);
        QFETCH(QByteArray, rows);
        Fixture f;
        // UTF-8 is set so that the file's bytes can be compared with toUtf8(). It is reset right
        // after the export, so later tests do not inherit it.
        Settings::setExportCodec("UTF-8");
        NameListWindow frm(testStore());
        frm.show();
        child<QPushButton>(frm, "btnLucky")->click();
        const QString path = f.env.dir() + "list.txt";
        Script::answerSaveFile(path);
        (winners ? child<QPushButton>(frm, "btnExportLucky")
                 : child<QPushButton>(frm, "btnExportAll"))
            ->click();
        Settings::setExportCodec(QByteArray());

        // Only one save dialog is opened. The name it proposes is the prefix followed by a date
        // and a six-digit time.
        const QStringList proposals = Script::texts(Kind::SaveFile);
        QCOMPARE(proposals.size(), 1);
        QVERIFY2(QRegularExpression("^" + prefix + "\\d{4}-\\d\\d-\\d\\d_\\d{6}$")
                     .match(proposals[0])
                     .hasMatch(),
                 qPrintable(proposals[0]));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The header row holds the captions of the visible columns, in column order.
        QCOMPARE(
            file.readAll(),
            QStringLiteral("序号\t抽奖显示内容(不能重复)\t中奖奖项\t部门\t抽奖券数\t照片\t\r\n")
                    .toUtf8() +
                rows);
        // The grid shows the exported view afterwards.
        QCOMPARE(frm.adapter()->rowCount(), winners ? 2 : 4);
    }

    // exportWinners works on a window that was never shown, and it leaves the window hidden.
    void theDrawScreenExportsWinnersFromAHiddenWindow() {
        Fixture f;
        Settings::setExportCodec("UTF-8");
        NameListWindow frm(testStore()); // never shown
        const QString path = f.env.dir() + "w.txt";
        Script::answerSaveFile(path);
        frm.exportWinners();
        Settings::setExportCodec(QByteArray());
        QVERIFY(!frm.isVisible());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file ends with Bob's row, so the winners come in prize-id order and Bob, holding P2,
        // comes last.
        QVERIFY(file.readAll().endsWith(QStringLiteral("2\tBob\t二等奖\t\t1\t\t\r\n").toUtf8()));
        QVERIFY(Script::texts(Kind::SaveFile).value(0).startsWith(QStringLiteral("中奖名单")));
    }

    // A quota per department (one prize per group sharing a title) stands
    // in the winners view and its export under the quota's one heading, as
    // in the results; a prize of its own keeps its title.
    void aQuotaIsExportedUnderOneHeading() {
        // Two prizes share the title 二等奖, one per department through tb_Prize.Groups. The winners
        // view and the export name both under a single combined heading, while 一等奖 keeps its own
        // title.
        UiTestEnv env;
        const QString market = env.addPrize(QStringLiteral("二等奖"), 2, 2, 1);
        const QString research = env.addPrize(QStringLiteral("二等奖"), 1, 1, 2);
        const QString first = env.addPrize(QStringLiteral("一等奖"), 1, 1, 3);
        env.addNames({"Ann", "Bob", "Cy", "Dan"});
        env.exec(QStringLiteral("update tb_Name set GroupName = '市场部' where id <= 2"));
        env.exec(QStringLiteral("update tb_Name set GroupName = '研发部' where id > 2"));
        env.exec(QStringLiteral("update tb_Prize set Groups = '市场部' where id = ") + market);
        env.exec(QStringLiteral("update tb_Prize set Groups = '研发部' where id = ") + research);
        env.exec("update tb_Name set PrizeID = " + market + " where Title in ('Ann', 'Bob')");
        env.exec("update tb_Name set PrizeID = " + research + " where Title = 'Cy'");
        env.exec("update tb_Name set PrizeID = " + first + " where Title = 'Dan'");
        Settings::setExportCodec("UTF-8");
        NameListWindow frm(testStore());
        const QString path = env.dir() + "w.txt";
        Script::answerSaveFile(path);
        frm.exportWinners();
        Settings::setExportCodec(QByteArray());
        const QString quota = QStringLiteral("二等奖（市场部 2名、研发部 1名）");
        // Every holder of either 二等奖 row carries the combined heading.
        QCOMPARE(gridColumn(frm, 3), QStringList({quota, quota, quota, QStringLiteral("一等奖")}));
        QTableView* grid = child<QTableView>(frm, "vst");
        // Column 3 is widened beyond the width of the heading's text, so the long heading is not
        // clipped.
        QVERIFY(grid->columnWidth(3) > QFontMetrics(grid->font()).horizontalAdvance(quota));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Text before the first CRLF is the header row, which is skipped. The rest must match row
        // for row.
        QCOMPARE(QString::fromUtf8(file.readAll()).section(QStringLiteral("\r\n"), 1),
                 "1\tAnn\t" + quota + QStringLiteral("\t市场部\t1\t\t\r\n") + "2\tBob\t" + quota +
                     QStringLiteral("\t市场部\t1\t\t\r\n") + "3\tCy\t" + quota +
                     QStringLiteral("\t研发部\t1\t\t\r\n4\tDan\t一等奖\t研发部\t1\t\t\r\n"));
        // The view of every entry names each prize by its own title.
        frm.loadNameList(false);
        // The all-entries view shows each prize's own title, even for prizes that share one.
        QCOMPARE(gridColumn(frm, 3),
                 QStringList({QStringLiteral("二等奖"), QStringLiteral("二等奖"),
                              QStringLiteral("二等奖"), QStringLiteral("一等奖")}));
    }

    void escClosesTheWindowFromAnyControl_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("grid") << "vst";
        QTest::newRow("button") << "btnDelete";
    }
    // Escape closes the window whether the grid or a button has the focus, and it asks nothing and
    // writes nothing.
    void escClosesTheWindowFromAnyControl() {
        QFETCH(QString, control);
        Fixture f;
        NameListWindow frm(testStore());
        frm.show();
        QWidget* w = frm.findChild<QWidget*>(control);
        QVERIFY(w);
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(!frm.isVisible());
        QCOMPARE(Script::log().size(), 0); // nothing asked, nothing changed
        QCOMPARE(titles(f.env).size(), 4);
    }

    // Escape inside an open editor only throws away the typed "Zed". The window stays open, the
    // title is unchanged, and a second Escape, on the grid, closes the window.
    void escWhileEditingOnlyDropsTheEdit() {
        Fixture f;
        NameListWindow frm(testStore());
        frm.show();
        frm.adapter()->editCell(0, 2);
        QLineEdit* editor = child<QTableView>(frm, "vst")->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("Zed"));
        QTest::keyClick(editor, Qt::Key_Escape);
        // The editor closes through queued events, which must run before isEditing is checked.
        QCoreApplication::processEvents();
        QVERIFY(frm.isVisible());
        QVERIFY(!frm.adapter()->isEditing());
        QCOMPARE(titles(f.env), QStringList({"Ann", "Bob", "Cy", "Dan"}));
        QTest::keyClick(child<QTableView>(frm, "vst"), Qt::Key_Escape); // now it closes
        QVERIFY(!frm.isVisible());
    }

    // Return on the grid reloads all entries, leaving the winners view.
    void enterReloadsAllEntries() {
        Fixture f;
        NameListWindow frm(testStore());
        frm.show();
        child<QPushButton>(frm, "btnLucky")->click();
        QTest::keyClick(child<QTableView>(frm, "vst"), Qt::Key_Return);
        QCOMPARE(frm.adapter()->rowCount(), 4);
        // Enter on a focused button presses that button.
        QTest::keyClick(child<QPushButton>(frm, "btnLucky"), Qt::Key_Return);
        // Return on the focused winners button presses it, so the grid shows the 2 winners again.
        QCOMPARE(frm.adapter()->rowCount(), 2);
    }

    // Dropping tb_Name makes the load fail. The action ends with one error box, and the group
    // title keeps its plain caption without a count.
    void errorsEndTheActionWithAMessage() {
        UiTestEnv env;
        NameListWindow frm(testStore());
        env.exec(QStringLiteral("drop table tb_Name"));
        child<QPushButton>(frm, "btnAllName")->click();
        QCOMPARE(Script::texts(Kind::Error).size(), 1);
        QCOMPARE(child<QGroupBox>(frm, "grpNameList")->title(), QStringLiteral("已录入名单"));
    }

    // A change the data file refuses (another program holds it) is one box
    // that says in Chinese what was not done; nothing is lost.
    void aRefusedChangeIsToldInChinese_data() {
        // Each row gives the button to press and the start of the error text saying what was not
        // done.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("notDone");
        QTest::newRow("清空全部名单") << "btnClean"
                                      << "名单没有清空";
        QTest::newRow("清空中奖记录") << "btnCleanAllLucky"
                                      << "中奖记录没有清空";
        QTest::newRow("删除") << "btnDelete"
                              << "参选人没有删除";
    }
    void aRefusedChangeIsToldInChinese() {
        QFETCH(QString, button);
        QFETCH(QString, notDone);
        UiTestEnv env;
        const QString id = env.addPrize("一等奖", 1, 1, 1);
        env.addNames({"张三", "李四"});
        env.exec("update tb_Name set PrizeID = " + id + " where Title = '李四'");
        NameListWindow frm(testStore());
        frm.show();
        // Row 0 is 张三, who holds no prize. 李四 holds the only prize, so clearing winner records
        // would have something to change.
        frm.adapter()->selectRow(0, true);
        Dialogs::Script::answerYes(true);
        {
            // The write lock lives only inside these braces, across the click. It is held for
            // kBusyWaitMs plus 1500 and is released before the counts are read.
            WriteLockHolder lock(env, kBusyWaitMs + 1500);
            child<QPushButton>(frm, qPrintable(button))->click();
        }
        const QStringList errors = Script::texts(Kind::Error);
        QCOMPARE(errors.size(), 1);
        // The single error box starts with the text naming the action that was not done, and no
        // message box follows it.
        QVERIFY2(errors[0].startsWith(notDone), qPrintable(errors[0]));
        QCOMPARE(Script::texts(Kind::Message), QStringList());
        // Both names and the one prize are still there, so the refused change lost nothing.
        QCOMPARE(env.scalar("select count(*) from tb_Name"), "2");
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID is not null"), "1");
    }
};

// QTEST_MAIN builds the application object and runs each private slot of TestFrmName as a test.
QTEST_MAIN(TestFrmName)
#include "test_namelist.moc"
