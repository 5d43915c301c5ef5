/*
 * Drives the prize list dialog through real widget events and checks the resulting grid, database
 * rows, INI values and message boxes. Every test slot builds its own UiTestEnv and PrizeWindows,
 * so no state is carried from one test to the next. Dialogs::Script is armed with an answer before
 * any click that asks a question, and afterwards it reports which boxes were shown. Editor
 * interaction is queued with a zero-delay QTimer before the click that opens the editor; the
 * queued code sees the editor visible and modal, so it runs inside the editor's own event loop
 * while that click is still being handled.
 */
#include "TestSupport.h"

#include "app/AppRoot.h"
#include "core/settings/IniFile.h"
#include "ui/common/Dialogs.h"
#include "ui/common/GridAdapter.h"
#include "ui/prizes/PrizeEditDialog.h"
#include "ui/prizes/PrizeListDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// Returned by iniValue when a key is missing, so a missing key can be told apart from a key with
// an empty value.
const QString kAbsent = QStringLiteral("<absent>");
// Start of the delete confirmation; the dialog appends the prize title and " ？", so for prize A
// the full question is kDeleteQuestion + "A ？".
const QString kDeleteQuestion =
    QStringLiteral("删除奖项的同时删除该奖项的中奖记录，且不能恢复，是否确定删除：");

// Reads from the main section of the test config file.
QString iniValue(const QString& key) {
    return iniReadString(kMainSection, key, kAbsent, kConfigFile);
}

// The prize list with its editor, wired like at program start.
struct PrizeWindows {
    // Declared before the list so it is constructed first and destroyed last, because the list
    // keeps a pointer to it.
    PrizeEditDialog edit{testStore()};
    PrizeListDialog list{testStore(), &edit};
};

// The prize the editor changes, as text; "<none>" while it adds one.
QString editedIdText(const PrizeEditDialog& edit) {
    // Dereferences editedId only when it holds a value, which it does only in edit mode.
    return edit.editedId() ? QString::number(*edit.editedId()) : QStringLiteral("<none>");
}

// The adapter takes the column first and the row second, the reverse of QAbstractItemModel::index.
QStringList gridColumn(const PrizeListDialog& frm, int col) {
    QStringList out;
    for (int row = 0; row < frm.adapter()->rowCount(); ++row)
        out << frm.adapter()->cell(col, row);
    return out;
}

// Clicks the centre of the title cell, so the window must already be shown for the cell to have a
// valid rectangle; the final check confirms that the click moved the adapter's focus.
void clickRow(PrizeListDialog& frm, int row) {
    const QRect cell = child<QTableView>(frm, "vst")
                           ->visualRect(child<QTableView>(frm, "vst")->model()->index(row, 2));
    QVERIFY(cell.isValid());
    QTest::mouseClick(child<QTableView>(frm, "vst")->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(frm.adapter()->focusedRow(), row);
}

// Clicks the box itself (the widget is wider than its box and caption).
void clickBox(QCheckBox* box) {
    // x = 6 lands on the indicator at the left edge; the vertical middle keeps the click inside
    // the widget at any height.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// Five prizes A..E with Sort 1..5; returns their ids.
QStringList fivePrizes(TestEnv& env) {
    // The quota of 5 and the per-draw count of 1 are the same for all five prizes; only title and
    // Sort differ.
    QStringList ids;
    int sort = 1;
    for (const char* t : {"A", "B", "C", "D", "E"})
        ids << env.addPrize(t, 5, 1, sort++);
    return ids;
}

// Reads the order from the database, independent of what the grid shows.
QStringList titlesBySort(TestEnv& env) {
    return env.column("select Title from tb_Prize order by Sort");
}

} // namespace

// Every slot uses object names from the dialog's form; child<T> looks them up, so a renamed widget
// makes the lookup fail.
class TestPrizeListDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createdWithItsColumnsAndGrid() {
        UiTestEnv env;
        // b is inserted first but has Sort 9, and a has Sort 2, so the grid, which is ordered by
        // Sort, must show a first even though it was inserted later.
        const QString b = env.addPrize("二等奖", 10, 3, 9, "手机", "b.png");
        const QString a = env.addPrize("一等奖", 2, 1, 2);
        env.addNames({"甲", "乙", "丙"});
        // Two of the three names win b, which gives b a drawn count of 2; 丙 stays without a prize.
        env.exec("update tb_Name set PrizeID = " + b + " where Title <> '丙'");
        PrizeWindows w;
        PrizeListDialog& frm = w.list;

        QCOMPARE(frm.windowTitle(), QStringLiteral("设置奖项"));
        QVERIFY(!(frm.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(frm.windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(!frm.isModal());
        QVERIFY(child<QPushButton>(frm, "btnRefresh")->isDefault());
        // Twelve spaces is the idle text, and other tests compare against it to show that no
        // status message appeared.
        QCOMPARE(child<QLabel>(frm, "lblMsg")->text(), QString(12, ' '));
        const QStringList captions{"序号",   "id",       "奖项名称", "中奖名额", "每次抽取",
                                   "已抽取", "奖品名称", "奖品图片", "排序",     "参与部门"};
        QCOMPARE(frm.adapter()->columnCount(), 10);
        for (int c = 0; c < 10; ++c) {
            QCOMPARE(frm.adapter()->columnCaption(c), captions[c]);
            // Only the id column (1) and the Sort column (8) are hidden.
            QCOMPARE(child<QTableView>(frm, "vst")->isColumnHidden(c), c == 1 || c == 8);
        }
        QCOMPARE(child<QComboBox>(frm, "cbbPrizeSort")->count(), 2);
        QCOMPARE(child<QComboBox>(frm, "cbbPrizeSort")->itemText(0),
                 QStringLiteral("从后面奖项开始抽奖（小奖 -> 大奖）"));
        QCOMPARE(child<QComboBox>(frm, "cbbPrizeSort")->itemText(1),
                 QStringLiteral("从前面奖项开始抽奖（大奖 -> 小奖）"));
        QCOMPARE(child<QCheckBox>(frm, "chkNotAllowRepeat")->text(),
                 QStringLiteral("限制每人只能中奖一次（不允许重复中奖）"));
        QCOMPARE(child<QCheckBox>(frm, "chkHidePrizeNameAndPic")->text(),
                 QStringLiteral("抽奖界面不显示奖品名称和奖品图片"));

        // The grid is loaded at creation, in draw order.
        QCOMPARE(frm.prizeRowAt(0), QStringList({"1", a, "一等奖", "2", "1", "0", "", "", "2"}));
        QCOMPARE(frm.prizeRowAt(1),
                 QStringList({"2", b, "二等奖", "10", "3", "2", "手机", "b.png", "9"}));
        QCOMPARE(frm.adapter()->rowCount(), 2);
        // Loading leaves no row focused.
        QCOMPARE(frm.adapter()->focusedRow(), -1);
    }

    // Only "desc" in any letter case, or a missing key, selects entry 0; any other value,
    // including an empty one, selects entry 1.
    void prizeSortSelectsItsEntryAndWritesNothing_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<int>("entry");
        // A null QString makes the test write no config file at all, which is different from an
        // empty value.
        QTest::newRow("no configuration") << QString() << 0;
        QTest::newRow("desc") << "PrizeSort=desc\n" << 0;
        QTest::newRow("DESC") << "PrizeSort=DESC\n" << 0;
        QTest::newRow("asc") << "PrizeSort=asc\n" << 1;
        QTest::newRow("other text") << "PrizeSort=up\n" << 1;
        QTest::newRow("empty value") << "PrizeSort=\n" << 1;
    }
    void prizeSortSelectsItsEntryAndWritesNothing() {
        QFETCH(QString, config);
        QFETCH(int, entry);
        UiTestEnv env;
        if (!config.isNull())
            env.writeConfig("[Main]\n" + config);
        const QString before = iniValue("PrizeSort");
        PrizeWindows w;
        QCOMPARE(child<QComboBox>(w.list, "cbbPrizeSort")->currentIndex(), entry);
        // Unlike the check boxes, loading the draw order never writes the key back.
        QCOMPARE(iniValue("PrizeSort"), before);
    }

    // Only "0" unticks a box; a missing key, other numbers and unreadable text all tick it, and a
    // ticked box writes back "1", so "2" and "yes" are normalised.
    void checkBoxesFollowTheConfiguration_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("stored");
        // A box ticked while loading writes its key back.
        QTest::newRow("missing keys") << QString() << true << "1";
        QTest::newRow("1") << "X=1\n" << true << "1";
        QTest::newRow("2 reads as true") << "X=2\n" << true << "1";
        QTest::newRow("unreadable text gives the default") << "X=yes\n" << true << "1";
        QTest::newRow("0") << "X=0\n" << false << "0";
    }
    void checkBoxesFollowTheConfiguration() {
        QFETCH(QString, config);
        QFETCH(bool, ticked);
        QFETCH(QString, stored);
        UiTestEnv env;
        if (!config.isNull()) {
            // The same value is written under both keys, e.g. "X=0\n" becomes
            // "NotAllowRepeat=0\nHidePrizeNameAndPic=0\n", so one data row covers both boxes.
            QString both = config;
            both.replace("X=", "NotAllowRepeat=");
            both += QString(config).replace("X=", "HidePrizeNameAndPic=");
            env.writeConfig("[Main]\n" + both);
        }
        PrizeWindows w;
        QCOMPARE(child<QCheckBox>(w.list, "chkNotAllowRepeat")->isChecked(), ticked);
        QCOMPARE(child<QCheckBox>(w.list, "chkHidePrizeNameAndPic")->isChecked(), ticked);
        QCOMPARE(iniValue("NotAllowRepeat"), stored);
        QCOMPARE(iniValue("HidePrizeNameAndPic"), stored);
    }

    // With no config both boxes start ticked, so each click unticks or reticks one box and writes
    // only that box's key at once.
    void userChangesAreWrittenAtOnce() {
        UiTestEnv env;
        PrizeWindows w;
        PrizeListDialog& frm = w.list;
        frm.show();

        clickBox(child<QCheckBox>(frm, "chkNotAllowRepeat"));
        QCOMPARE(iniValue("NotAllowRepeat"), QStringLiteral("0"));
        QCOMPARE(iniValue("HidePrizeNameAndPic"), QStringLiteral("1"));
        clickBox(child<QCheckBox>(frm, "chkHidePrizeNameAndPic"));
        QCOMPARE(iniValue("HidePrizeNameAndPic"), QStringLiteral("0"));
        clickBox(child<QCheckBox>(frm, "chkNotAllowRepeat"));
        QCOMPARE(iniValue("NotAllowRepeat"), QStringLiteral("1"));

        // The user's choice of the draw order.
        QCOMPARE(iniValue("PrizeSort"), kAbsent);
        // Key_Down moves from entry 0 to entry 1, and that user change writes "asc"; Key_Up goes
        // back and writes "desc".
        QTest::keyClick(child<QComboBox>(frm, "cbbPrizeSort"), Qt::Key_Down);
        QCOMPARE(child<QComboBox>(frm, "cbbPrizeSort")->currentIndex(), 1);
        QCOMPARE(iniValue("PrizeSort"), QStringLiteral("asc"));
        QTest::keyClick(child<QComboBox>(frm, "cbbPrizeSort"), Qt::Key_Up);
        QCOMPARE(iniValue("PrizeSort"), QStringLiteral("desc"));
        // A selection made from code is no user choice.
        child<QComboBox>(frm, "cbbPrizeSort")->setCurrentIndex(1);
        QCOMPARE(iniValue("PrizeSort"), QStringLiteral("desc"));
        // An empty log means no message box was shown during any of these changes.
        QVERIFY(Dialogs::Script::log().isEmpty());
    }

    // Moving the first row up or the last row down is a no-op: the order is unchanged and the
    // focus ends at -1.
    void moveKeepsTheMovedPrizeFocused_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("focused");
        QTest::newRow("third up") << 2 << true << QStringList{"A", "C", "B", "D", "E"} << 1;
        QTest::newRow("third down") << 2 << false << QStringList{"A", "B", "D", "C", "E"} << 3;
        QTest::newRow("second up") << 1 << true << QStringList{"B", "A", "C", "D", "E"} << 0;
        QTest::newRow("fourth down") << 3 << false << QStringList{"A", "B", "C", "E", "D"} << 4;
        QTest::newRow("first up") << 0 << true << QStringList{"A", "B", "C", "D", "E"} << -1;
        QTest::newRow("last down") << 4 << false << QStringList{"A", "B", "C", "D", "E"} << -1;
    }
    void moveKeepsTheMovedPrizeFocused() {
        QFETCH(int, row);
        QFETCH(bool, up);
        QFETCH(QStringList, order);
        QFETCH(int, focused);
        UiTestEnv env;
        fivePrizes(env);
        PrizeWindows w;
        PrizeListDialog& frm = w.list;
        frm.show();
        clickRow(frm, row);
        QTest::mouseClick(up ? child<QPushButton>(frm, "btnMoveUp")
                             : child<QPushButton>(frm, "btnMoveDown"),
                          Qt::LeftButton);

        QCOMPARE(titlesBySort(env), order);
        // Sort stays exactly 1..5 after a move, so positions are exchanged without gaps or
        // duplicate values.
        QCOMPARE(env.column("select Sort from tb_Prize order by Sort"),
                 QStringList({"1", "2", "3", "4", "5"}));
        QCOMPARE(gridColumn(frm, 2), order);
        QCOMPARE(frm.adapter()->focusedRow(), focused);
        if (focused >= 0)
            QCOMPARE(frm.adapter()->cell(2, focused), QStringLiteral("ABCDE").mid(row, 1));
        // A successful move writes no status message.
        QCOMPARE(child<QLabel>(frm, "lblMsg")->text(), QString(12, ' '));
        QVERIFY(Dialogs::Script::log().isEmpty());
    }

    // With no focused row, edit, delete and both moves do nothing: no question, no message, no
    // editor, no change in order.
    void withoutAFocusedRowNothingHappens() {
        UiTestEnv env;
        fivePrizes(env);
        PrizeWindows w;
        PrizeListDialog& frm = w.list;
        frm.show();
        for (QPushButton* b :
             {child<QPushButton>(frm, "btnEdit"), child<QPushButton>(frm, "btnDelete"),
              child<QPushButton>(frm, "btnMoveUp"), child<QPushButton>(frm, "btnMoveDown")})
            QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(titlesBySort(env), QStringList({"A", "B", "C", "D", "E"}));
        QVERIFY(Dialogs::Script::log().isEmpty());
        QCOMPARE(child<QLabel>(frm, "lblMsg")->text(), QString(12, ' '));
        QVERIFY(!w.edit.isVisible());
    }

    void deleteFreesTheWinnersOfThePrize() {
        UiTestEnv env;
        const QString a = env.addPrize("一等奖", 5, 1, 1);
        // The apostrophe in the title must survive both the SQL and the question text unchanged.
        const QString b = env.addPrize("二等'奖", 5, 1, 2);
        env.addNames({"甲", "乙", "丙", "丁"});
        // 甲 and 乙 win b and 丙 wins a, while 丁 has no prize; deleting b must free only 甲 and 乙.
        env.exec("update tb_Name set PrizeID = " + b + " where Title in ('甲', '乙')");
        env.exec("update tb_Name set PrizeID = " + a + " where Title = '丙'");
        PrizeWindows w;
        PrizeListDialog& frm = w.list;
        frm.show();
        clickRow(frm, 1);
        Dialogs::Script::answerYes(true);
        QTest::mouseClick(child<QPushButton>(frm, "btnDelete"), Qt::LeftButton);

        QCOMPARE(Dialogs::Script::texts(Dialogs::Kind::Question),
                 QStringList({kDeleteQuestion + "二等'奖 ？"}));
        QCOMPARE(env.column("select id from tb_Prize"), QStringList({a}));
        QCOMPARE(env.column("select Title from tb_Name where PrizeID is null order by id"),
                 QStringList({"甲", "乙", "丁"}));
        QCOMPARE(env.column("select PrizeID from tb_Name where Title = '丙'"), QStringList({a}));
        QCOMPARE(gridColumn(frm, 1), QStringList({a}));
        // Focus is cleared after the reload that follows a delete.
        QCOMPARE(frm.adapter()->focusedRow(), -1);
        QCOMPARE(child<QLabel>(frm, "lblMsg")->text(), QStringLiteral("删除成功！"));
        QVERIFY(child<QTimer>(frm, "tmrAutoHide")->isActive());
        // Polls for up to 6 s while processing events, so the auto-hide timer can fire; the hidden
        // text is empty, not the twelve-space idle text.
        QTRY_COMPARE_WITH_TIMEOUT(child<QLabel>(frm, "lblMsg")->text(), QString(), 6000);
        QVERIFY(!child<QTimer>(frm, "tmrAutoHide")->isActive()); // fires once, then stops
    }

    // Each of these buttons asks a question first; answering No must leave database, label and
    // focus untouched.
    void answeringNoChangesNothing_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("question");
        QTest::newRow("delete") << "btnDelete" << kDeleteQuestion + "A ？";
        QTest::newRow("clear winners") << "btnCleanLucky"
                                       << "将清空全部中奖记录，且不能恢复，是否继续清空？";
        QTest::newRow("clear everything") << "btnCleanAll"
                                          << "将清空全部奖项和中奖记录，且不能恢复，是否继续清空？";
    }
    void answeringNoChangesNothing() {
        QFETCH(QString, button);
        QFETCH(QString, question);
        UiTestEnv env;
        const QStringList ids = fivePrizes(env);
        env.addNames({"甲", "乙"});
        // Both names win the first prize, so a clear that went through would be visible in
        // tb_Name.
        env.exec("update tb_Name set PrizeID = " + ids[0]);
        PrizeWindows w;
        PrizeListDialog& frm = w.list;
        frm.show();
        clickRow(frm, 0);
        Dialogs::Script::answerYes(false);
        // Looked up by the object name from the data row.
        QTest::mouseClick(frm.findChild<QPushButton*>(button), Qt::LeftButton);

        QCOMPARE(Dialogs::Script::texts(Dialogs::Kind::Question), QStringList({question}));
        QCOMPARE(titlesBySort(env), QStringList({"A", "B", "C", "D", "E"}));
        QCOMPARE(env.column("select PrizeID from tb_Name"), QStringList({ids[0], ids[0]}));
        QCOMPARE(child<QLabel>(frm, "lblMsg")->text(), QString(12, ' '));
        QCOMPARE(frm.adapter()->focusedRow(), 0);
    }

    // Clearing winners keeps all prizes, while clearing everything also removes every prize; both
    // empty tb_Name.PrizeID.
    void clearingAfterYes_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("prizesLeft");
        QTest::newRow("clear winners") << "btnCleanLucky" << QStringList{"A", "B", "C", "D", "E"};
        QTest::newRow("clear everything") << "btnCleanAll" << QStringList{};
    }
    void clearingAfterYes() {
        QFETCH(QString, button);
        QFETCH(QStringList, prizesLeft);
        UiTestEnv env;
        const QStringList ids = fivePrizes(env);
        env.addNames({"甲", "乙", "丙"});
        env.exec("update tb_Name set PrizeID = " + ids[1] + " where Title <> '丙'");
        // An empty-string PrizeID is not counted as a win (B shows 2, from 甲 and 乙), yet
        // afterwards no PrizeID is non-null, so the clear nulls it too.
        env.exec("update tb_Name set PrizeID = '' where Title = '丙'");
        PrizeWindows w;
        PrizeListDialog& frm = w.list;
        // The window is neither shown nor given a focused row, because these two buttons act on
        // all prizes.
        QCOMPARE(frm.adapter()->cell(5, 1), QStringLiteral("2"));
        Dialogs::Script::answerYes(true);
        QTest::mouseClick(frm.findChild<QPushButton*>(button), Qt::LeftButton);

        QCOMPARE(titlesBySort(env), prizesLeft);
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID is not null"),
                 QStringLiteral("0"));
        QCOMPARE(gridColumn(frm, 2), prizesLeft);
        // The drawn column has one "0" per remaining prize, and is empty when none are left.
        QCOMPARE(gridColumn(frm, 5), QStringList(prizesLeft.size(), "0"));
        QCOMPARE(child<QLabel>(frm, "lblMsg")->text(), QStringLiteral("清空成功！"));
    }

    // Who may win each prize, beside the prize.
    void theListShowsEachPrizesLimit() {
        UiTestEnv env;
        const QString a = env.addPrize("一等奖", 1, 1, 1);
        const QString b = env.addPrize("二等奖", 5, 5, 2);
        const QString c = env.addPrize("三等奖", 5, 5, 3);
        // Groups is a newline-separated list; the grid joins it with "、" behind its own prefix,
        // ExcludeGroups gets a different prefix, and a prize with neither shows an empty cell.
        env.exec("update tb_Prize set Groups = '市场部' || char(10) || '研发部' where id = " + b);
        env.exec("update tb_Prize set ExcludeGroups = '行政部' where id = " + c);
        PrizeWindows w;
        QCOMPARE(gridColumn(w.list, 9), QStringList({"", "仅限：市场部、研发部", "不含：行政部"}));
        QCOMPARE(gridColumn(w.list, 1), QStringList({a, b, c}));
    }

    // Header clicks must not sort: the grid keeps Sort order C, A, B and numbering 1, 2, 3.
    void headerClicksDoNotReorder() {
        UiTestEnv env;
        env.addPrize("C", 3, 1, 1);
        env.addPrize("A", 1, 1, 2);
        env.addPrize("B", 2, 1, 3);
        PrizeWindows w;
        PrizeListDialog& frm = w.list;
        frm.show();
        QHeaderView* header = child<QTableView>(frm, "vst")->horizontalHeader();
        for (int column : {2, 3, 0, 2}) {
            // Middle of the section in header viewport coordinates, so the click hits that column
            // whatever the widths are.
            const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(x, header->height() / 2));
        }
        QCOMPARE(gridColumn(frm, 2), QStringList({"C", "A", "B"}));
        QCOMPARE(gridColumn(frm, 0), QStringList({"1", "2", "3"}));
    }

    void enterRefreshesAndEscCloses() {
        UiTestEnv env;
        PrizeWindows w;
        PrizeListDialog& frm = w.list;
        frm.show();
        QCOMPARE(frm.adapter()->rowCount(), 0);
        env.addPrize("一等奖", 1, 1, 1);
        QCOMPARE(frm.adapter()->rowCount(), 0); // showing alone does not reload
        child<QTableView>(frm, "vst")->setFocus();
        // Return in the table triggers btnRefresh, the default button, which reloads and picks up
        // the prize added after showing.
        QTest::keyClick(child<QTableView>(frm, "vst"), Qt::Key_Return);
        QTRY_COMPARE(child<QLabel>(frm, "lblMsg")->text(), QStringLiteral("刷新成功！"));
        QCOMPARE(gridColumn(frm, 2), QStringList({"一等奖"}));

        // Escape hides the window; the next showing finds the same rows.
        QTest::keyClick(child<QComboBox>(frm, "cbbPrizeSort"), Qt::Key_Escape);
        QVERIFY(!frm.isVisible());
        frm.show(); // hidden, not destroyed: the grid is still there
        QCOMPARE(gridColumn(frm, 2), QStringList({"一等奖"}));
    }

    void addOpensTheEmptyEditorAndShowsTheNewPrize() {
        UiTestEnv env;
        // The existing prize has Sort 4, so the new one is expected to get 5.
        env.addPrize("一等奖", 1, 1, 4);
        PrizeWindows w;
        PrizeListDialog& frm = w.list;
        frm.show();
        QStringList seen;
        // Queued before the click; it records the editor's state in add mode, fills the required
        // fields and saves, all while the editor is open.
        QTimer::singleShot(0, &w.edit, [&] {
            seen << child<QPushButton>(w.edit, "btnSave")->text() << editedIdText(w.edit)
                 << child<QLineEdit>(w.edit, "edtTitle")->text()
                 << QString::number(w.edit.isModal() && w.edit.isVisible());
            child<QLineEdit>(w.edit, "edtTitle")->setText("二等奖");
            child<QLineEdit>(w.edit, "edtAllNum")->setText("6");
            child<QLineEdit>(w.edit, "edtPerNum")->setText("2");
            QTest::mouseClick(child<QPushButton>(w.edit, "btnSave"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QPushButton>(frm, "btnAdd"), Qt::LeftButton);

        // In add mode the save button reads "增加", there is no edited id, the title is empty and
        // the editor is modal and visible.
        QCOMPARE(seen, QStringList({"增加", "<none>", "", "1"}));
        QVERIFY(!w.edit.isVisible());
        QCOMPARE(gridColumn(frm, 2), QStringList({"一等奖", "二等奖"}));
        // The new prize gets Sort one above the highest existing value: 4 + 1 = 5.
        QCOMPARE(gridColumn(frm, 8), QStringList({"4", "5"}));
        QCOMPARE(child<QLabel>(frm, "lblMsg")->text(), QStringLiteral("保存成功！"));
    }

    void doubleClickEditsTheFocusedPrize() {
        UiTestEnv env;
        env.addPrize("一等奖", 1, 1, 1);
        const QString b = env.addPrize("二等奖", 7, 2, 2, "手机");
        PrizeWindows w;
        PrizeListDialog& frm = w.list;
        frm.show();
        clickRow(frm, 1);
        QStringList seen;
        // Records the fields loaded for the focused prize, then saves by pressing Return in the
        // title field.
        QTimer::singleShot(0, &w.edit, [&] {
            seen << child<QPushButton>(w.edit, "btnSave")->text() << editedIdText(w.edit)
                 << child<QLineEdit>(w.edit, "edtTitle")->text()
                 << child<QLineEdit>(w.edit, "edtAllNum")->text()
                 << child<QLineEdit>(w.edit, "edtPerNum")->text()
                 << child<QLineEdit>(w.edit, "edtPrizeTitle")->text();
            child<QLineEdit>(w.edit, "edtTitle")->setText("特等奖");
            QTest::keyClick(child<QLineEdit>(w.edit, "edtTitle"), Qt::Key_Return);
        });
        const QRect cell = child<QTableView>(frm, "vst")
                               ->visualRect(child<QTableView>(frm, "vst")->model()->index(1, 2));
        QTest::mouseDClick(child<QTableView>(frm, "vst")->viewport(), Qt::LeftButton, {},
                           cell.center());

        // In edit mode the save button reads "修改" and the edited id is that of the double-clicked
        // prize.
        QCOMPARE(seen, QStringList({"修改", b, "二等奖", "7", "2", "手机"}));
        QCOMPARE(gridColumn(frm, 2), QStringList({"一等奖", "特等奖"}));
        QCOMPARE(gridColumn(frm, 1).last(), b);
        QCOMPARE(child<QLabel>(frm, "lblMsg")->text(), QStringLiteral("保存成功！"));
        QVERIFY(!w.edit.isVisible());
        // Title || Sort checks both at once: the title changed and the Sort of 2 was kept.
        QCOMPARE(env.scalar("select Title || Sort from tb_Prize where id = " + b),
                 QStringLiteral("特等奖2"));
    }

    // The window is hidden between showings while the draw goes on: every
    // showing reads "已抽取" afresh, and the focused prize stays focused.
    void everyShowingRefreshesTheDrawnCount() {
        // Row 3 is D; after the first cycle D has 1 win and E has 2, and the focus stays on row 3.
        UiTestEnv env;
        const QStringList ids = fivePrizes(env);
        env.addNames({"甲", "乙", "丙"});
        PrizeWindows w;
        PrizeListDialog& frm = w.list;
        frm.show();
        clickRow(frm, 3);
        QCOMPARE(gridColumn(frm, 5), QStringList({"0", "0", "0", "0", "0"}));
        frm.hide();
        env.exec("update tb_Name set PrizeID = " + ids[4] + " where Title in ('甲', '乙')");
        env.exec("update tb_Name set PrizeID = " + ids[3] + " where Title = '丙'");
        frm.show();
        QCOMPARE(gridColumn(frm, 5), QStringList({"0", "0", "0", "1", "2"}));
        QCOMPARE(frm.adapter()->focusedRow(), 3);
        frm.hide();
        env.exec("delete from tb_Prize where id = " + ids[3]); // the focused prize is gone
        env.exec("update tb_Name set PrizeID = null where Title = '乙'");
        frm.show();
        QCOMPARE(gridColumn(frm, 2), QStringList({"A", "B", "C", "E"}));
        QCOMPARE(gridColumn(frm, 5), QStringList({"0", "0", "0", "1"}));
        // After D is deleted, row 3 would be E, yet the focus is -1: focus follows the prize, not
        // the row number.
        QCOMPARE(frm.adapter()->focusedRow(), -1);
        QVERIFY(Dialogs::Script::log().isEmpty());
    }

    // Another program holding the database for longer than the wait: each
    // action is told in exactly one box, which begins with a Chinese sentence
    // saying what was not done, and nothing changed.
    void actionsUnderAnotherProgramsLock_data() {
        // asks marks buttons that show a question before the error, so two boxes are logged for
        // them and one for the moves.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QString>("notDone");
        QTest::newRow("move up") << "btnMoveUp" << false << "奖项没有上移。";
        QTest::newRow("move down") << "btnMoveDown" << false << "奖项没有下移。";
        QTest::newRow("delete") << "btnDelete" << true << "奖项没有删除。";
        QTest::newRow("clear winners") << "btnCleanLucky" << true << "中奖记录没有清空。";
        QTest::newRow("clear everything") << "btnCleanAll" << true << "奖项和中奖记录没有清空。";
    }
    void actionsUnderAnotherProgramsLock() {
        QFETCH(QString, button);
        QFETCH(bool, asks);
        QFETCH(QString, notDone);
        UiTestEnv env;
        const QStringList ids = fivePrizes(env);
        env.addNames({"甲"});
        env.exec("update tb_Name set PrizeID = " + ids[2] + " where Title = '甲'");
        PrizeWindows w;
        PrizeListDialog& frm = w.list;
        frm.show();
        clickRow(frm, 2);
        // A second connection that holds a write lock until ROLLBACK, so every write by the dialog
        // fails with "database is locked".
        OtherProgram other(env);
        // exec returns an empty string on success.
        QCOMPARE(other.exec("BEGIN IMMEDIATE; insert into tb_Name(Title) values('held')"),
                 QString());
        if (asks)
            Dialogs::Script::answerYes(true);
        // qPrintable turns the button name into the char pointer that child takes.
        QTest::mouseClick(child<QPushButton>(frm, qPrintable(button)), Qt::LeftButton);
        const QStringList errors = Dialogs::Script::texts(Dialogs::Kind::Error);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(Dialogs::Script::log().size(), asks ? 2 : 1);
        // The error begins with the action's own sentence followed by the fixed sentence about
        // another program, and carries the SQLite text as well.
        QVERIFY2(errors[0].startsWith(notDone + "数据文件正被另一个程序使用"),
                 qPrintable(errors[0]));
        QVERIFY(errors[0].contains("database is locked"));
        QCOMPARE(other.exec("ROLLBACK"), QString());
        QCOMPARE(titlesBySort(env), QStringList({"A", "B", "C", "D", "E"}));
        // Only 甲 remains, because the held insert was rolled back and nothing from the dialog was
        // stored.
        QCOMPARE(env.column("select PrizeID from tb_Name"), QStringList{ids[2]});
        QCOMPARE(gridColumn(frm, 2), QStringList({"A", "B", "C", "D", "E"}));
    }

    // A change that went through is never told as failed: when only the list
    // cannot be read afterwards, the one box says so.
    void aStoredChangeWhoseListCannotBeReadIsToldAsSuch() {
        UiTestEnv env;
        fivePrizes(env);
        PrizeWindows w;
        PrizeListDialog& frm = w.list;
        frm.show();
        clickRow(frm, 1);
        // Dropping this view makes the reload after the delete fail while the delete itself still
        // goes through, as the remaining titles show.
        env.exec("drop view vb_Prize_HadNum");
        Dialogs::Script::answerYes(true);
        QTest::mouseClick(child<QPushButton>(frm, "btnDelete"), Qt::LeftButton);
        QCOMPARE(titlesBySort(env), QStringList({"A", "C", "D", "E"}));
        const QStringList errors = Dialogs::Script::texts(Dialogs::Kind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith("奖项列表没有刷新。"), qPrintable(errors[0]));
        // The status label still reports the delete as successful, and the single error box speaks
        // only of the list not being refreshed.
        QCOMPARE(child<QLabel>(frm, "lblMsg")->text(), QString("删除成功！"));
    }
};

// Creates the application and runs every private slot; the moc include is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestPrizeListDialog)
#include "test_prizelist.moc"
