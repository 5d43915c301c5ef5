/*
 * Qt Test cases drive the prize list window and its editor with real mouse and key events, then
 * compare the grid, the tb_Prize and tb_Name tables and the configuration file with expected
 * values. Each case builds its own TestEnv for data and a PrizeWindows pair, which points the
 * globals frmPrize and frmPrizeEdit at the two forms while the case runs. Dialog answers are
 * scripted beforehand through Dialogs::Script, and its recorded texts and log show which questions
 * were asked. Data-driven cases pair a _data slot with the slot of the same name.
 */
#include "TestSupport.h"

#include "app/AppForms.h"
#include "config/IniHelper.h"
#include "forms/prizes/ufrmPrize.h"
#include "forms/prizes/ufrmPrizeEdit.h"
#include "util/Dialogs.h"
#include "util/uVirtualTreeHelper.h"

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

// Fallback passed to the INI read, so a key missing from the file reads as this marker and can be
// told apart from an empty value.
const QString kAbsent = QStringLiteral("<absent>");
// Opening part of the question the delete button asks; the tests append the prize title and " ？"
// to get the full text.
const QString kDeleteQuestion =
    QStringLiteral("删除奖项的同时删除该奖项的中奖记录，且不能恢复，是否确定删除：");

// Reads a key of the main section straight from the configuration file and returns kAbsent when
// the key is not there.
QString iniValue(const QString& key) {
    return IniReadString(kMainSection, key, kAbsent, kConfigFile);
}

// The prize list with its editor, wired like at program start.
struct PrizeWindows {
    // The globals are set only in the body, after both members are fully built; the editor is
    // declared first, so it exists before the list is constructed.
    PrizeWindows() {
        frmPrizeEdit = &edit;
        frmPrize = &list;
    }
    // The body runs before the members are destroyed, so the globals are cleared before either
    // form goes away and never point at a destroyed form.
    ~PrizeWindows() {
        frmPrize = nullptr;
        frmPrizeEdit = nullptr;
    }
    TfrmPrizeEdit edit;
    TFrmPrize list;
};

// Collects one column of the adapter's rows from top to bottom; an empty grid gives an empty list.
QStringList gridColumn(const TFrmPrize& frm, int col) {
    QStringList out;
    for (int row = 0; row < frm.Adapter()->GetRowCount(); ++row)
        out << frm.Adapter()->GetCell(col, row);
    return out;
}

// Aims at the title cell (column 2) because column 1 is hidden and would give an invalid rect; the
// last check fails the calling test if the click did not move the focus to that row.
void clickRow(TFrmPrize& frm, int row) {
    const QRect cell = frm.vst->visualRect(frm.vst->model()->index(row, 2));
    QVERIFY(cell.isValid());
    QTest::mouseClick(frm.vst->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(frm.Adapter()->FocusedRow(), row);
}

// Clicks the box itself (the widget is wider than its box and caption).
void clickBox(QCheckBox* box) {
    // x = 6 lands on the indicator at the left edge, while the widget's centre can be empty space
    // past the caption.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// Five prizes A..E with Sort 1..5; returns their ids.
QStringList fivePrizes(TestEnv& env) {
    QStringList ids;
    int sort = 1;
    for (const char* t : {"A", "B", "C", "D", "E"})
        ids << env.addPrize(t, 5, 1, sort++);
    return ids;
}

// Reads the stored order straight from the table, independent of what the grid shows.
QStringList titlesBySort(TestEnv& env) {
    return env.column("select Title from tb_Prize order by Sort");
}

} // namespace

class TestFrmPrize : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createdWithItsColumnsAndGrid() {
        TestEnv env;
        // Arguments are title, places, per draw, Sort, prize name and picture; b has Sort 9, so a
        // comes first although it is added second.
        const QString b = env.addPrize("二等奖", 10, 3, 9, "手机", "b.png");
        const QString a = env.addPrize("一等奖", 2, 1, 2);
        env.addNames({"甲", "乙", "丙"});
        // Two of the three names point at b, so b's drawn column shows 2 and a's shows 0.
        env.exec("update tb_Name set PrizeID = " + b + " where Title <> '丙'");
        PrizeWindows w;
        TFrmPrize& frm = w.list;

        QCOMPARE(frm.windowTitle(), QStringLiteral("设置奖项"));
        QVERIFY(!(frm.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(frm.windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(!frm.isModal());
        QVERIFY(frm.btnRefresh->isDefault());
        // An idle message label holds twelve spaces, not an empty string; later cases compare
        // against this to show no message was set.
        QCOMPARE(frm.lblMsg->text(), QString(12, ' '));
        const QStringList captions{"序号",   "id",       "奖项名称", "中奖名额", "每次抽取",
                                   "已抽取", "奖品名称", "奖品图片", "排序"};
        QCOMPARE(frm.Adapter()->ColumnCount(), 9);
        for (int c = 0; c < 9; ++c) {
            QCOMPARE(frm.Adapter()->ColumnCaption(c), captions[c]);
            // Only the id column (1) and the Sort column (8) are hidden.
            QCOMPARE(frm.vst->isColumnHidden(c), c == 1 || c == 8);
        }
        QCOMPARE(frm.cbbPrizeSort->count(), 2);
        QCOMPARE(frm.cbbPrizeSort->itemText(0),
                 QStringLiteral("从后面奖项开始抽奖（小奖 -> 大奖）"));
        QCOMPARE(frm.cbbPrizeSort->itemText(1),
                 QStringLiteral("从前面奖项开始抽奖（大奖 -> 小奖）"));
        QCOMPARE(frm.chkNotAllowRepeat->text(),
                 QStringLiteral("限制每人只能中奖一次（不允许重复中奖）"));
        QCOMPARE(frm.chkHidePrizeNameAndPic->text(),
                 QStringLiteral("抽奖界面不显示奖品名称和奖品图片"));

        // The grid is loaded at creation, in draw order.
        QCOMPARE(frm.PrizeRowAt(0), QStringList({"1", a, "一等奖", "2", "1", "0", "", "", "2"}));
        QCOMPARE(frm.PrizeRowAt(1),
                 QStringList({"2", b, "二等奖", "10", "3", "2", "手机", "b.png", "9"}));
        QCOMPARE(frm.Adapter()->GetRowCount(), 2);
        // Loading leaves no row focused, which the button cases below rely on.
        QCOMPARE(frm.Adapter()->FocusedRow(), -1);
    }

    // Entry 0 is picked only when PrizeSort is missing or equals desc in any letter case; any
    // other value, even an empty one, picks entry 1.
    void prizeSortSelectsItsEntryAndWritesNothing_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<int>("entry");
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
        TestEnv env;
        if (!config.isNull())
            env.writeConfig("[Main]\n" + config);
        // Reading before and after shows that creating the form selects the entry without writing
        // the key back.
        const QString before = iniValue("PrizeSort");
        PrizeWindows w;
        QCOMPARE(w.list.cbbPrizeSort->currentIndex(), entry);
        QCOMPARE(iniValue("PrizeSort"), before);
    }

    // X stands for both keys; the test body substitutes each key name.
    void checkBoxesFollowTheConfiguration_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("stored");
        // A box ticked while loading writes its key back.
        QTest::newRow("missing keys") << QString() << true << "1";
        QTest::newRow("1") << "X=1\n" << true << "1";
        // Any nonzero number ticks the box and is written back as 1; text that is not a number
        // falls back to ticked.
        QTest::newRow("2 reads as true") << "X=2\n" << true << "1";
        QTest::newRow("unreadable text gives the default") << "X=yes\n" << true << "1";
        QTest::newRow("0") << "X=0\n" << false << "0";
    }
    void checkBoxesFollowTheConfiguration() {
        QFETCH(QString, config);
        QFETCH(bool, ticked);
        QFETCH(QString, stored);
        TestEnv env;
        // For X=0 the file gets NotAllowRepeat=0 and HidePrizeNameAndPic=0 on separate lines of
        // the same section.
        if (!config.isNull()) {
            QString both = config;
            both.replace("X=", "NotAllowRepeat=");
            both += QString(config).replace("X=", "HidePrizeNameAndPic=");
            env.writeConfig("[Main]\n" + both);
        }
        PrizeWindows w;
        QCOMPARE(w.list.chkNotAllowRepeat->isChecked(), ticked);
        QCOMPARE(w.list.chkHidePrizeNameAndPic->isChecked(), ticked);
        QCOMPARE(iniValue("NotAllowRepeat"), stored);
        QCOMPARE(iniValue("HidePrizeNameAndPic"), stored);
    }

    // With no configuration both boxes load ticked and stored as 1, so each click writes the
    // opposite value at once while the other box keeps its own.
    void userChangesAreWrittenAtOnce() {
        TestEnv env;
        PrizeWindows w;
        TFrmPrize& frm = w.list;
        frm.show();

        clickBox(frm.chkNotAllowRepeat);
        QCOMPARE(iniValue("NotAllowRepeat"), QStringLiteral("0"));
        QCOMPARE(iniValue("HidePrizeNameAndPic"), QStringLiteral("1"));
        clickBox(frm.chkHidePrizeNameAndPic);
        QCOMPARE(iniValue("HidePrizeNameAndPic"), QStringLiteral("0"));
        clickBox(frm.chkNotAllowRepeat);
        QCOMPARE(iniValue("NotAllowRepeat"), QStringLiteral("1"));

        // The user's choice of the draw order.
        QCOMPARE(iniValue("PrizeSort"), kAbsent);
        // Down selects entry 1, stored as asc; Up returns to entry 0, stored as desc.
        QTest::keyClick(frm.cbbPrizeSort, Qt::Key_Down);
        QCOMPARE(frm.cbbPrizeSort->currentIndex(), 1);
        QCOMPARE(iniValue("PrizeSort"), QStringLiteral("asc"));
        QTest::keyClick(frm.cbbPrizeSort, Qt::Key_Up);
        QCOMPARE(iniValue("PrizeSort"), QStringLiteral("desc"));
        // A selection made from code is no user choice.
        frm.cbbPrizeSort->setCurrentIndex(1);
        QCOMPARE(iniValue("PrizeSort"), QStringLiteral("desc"));
        // None of these changes showed a dialog.
        QVERIFY(Dialogs::Script::Log().isEmpty());
    }

    // focused is the row the moved prize ends up in; moving the first row up or the last row down
    // changes nothing and clears the focus.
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
        TestEnv env;
        fivePrizes(env);
        PrizeWindows w;
        TFrmPrize& frm = w.list;
        frm.show();
        clickRow(frm, row);
        QTest::mouseClick(up ? frm.btnMoveUp : frm.btnMoveDown, Qt::LeftButton);

        QCOMPARE(titlesBySort(env), order);
        // Sort stays a dense 1..5 after a move, so the two prizes swap their Sort values instead
        // of leaving gaps.
        QCOMPARE(env.column("select Sort from tb_Prize order by Sort"),
                 QStringList({"1", "2", "3", "4", "5"}));
        QCOMPARE(gridColumn(frm, 2), order);
        QCOMPARE(frm.Adapter()->FocusedRow(), focused);
        if (focused >= 0)
            QCOMPARE(frm.Adapter()->GetCell(2, focused), QStringLiteral("ABCDE").mid(row, 1));
        QCOMPARE(frm.lblMsg->text(), QString(12, ' '));
        QVERIFY(Dialogs::Script::Log().isEmpty());
    }

    // With no row focused after loading, edit, delete and both moves do nothing: no data change,
    // no dialog, no message, and the editor stays hidden.
    void withoutAFocusedRowNothingHappens() {
        TestEnv env;
        fivePrizes(env);
        PrizeWindows w;
        TFrmPrize& frm = w.list;
        frm.show();
        for (QPushButton* b : {frm.btnEdit, frm.btnDelete, frm.btnMoveUp, frm.btnMoveDown})
            QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(titlesBySort(env), QStringList({"A", "B", "C", "D", "E"}));
        QVERIFY(Dialogs::Script::Log().isEmpty());
        QCOMPARE(frm.lblMsg->text(), QString(12, ' '));
        QVERIFY(!w.edit.isVisible());
    }

    void deleteFreesTheWinnersOfThePrize() {
        TestEnv env;
        const QString a = env.addPrize("一等奖", 5, 1, 1);
        // The quote in this title checks that the question shows it unchanged and that the delete
        // still removes exactly this prize.
        const QString b = env.addPrize("二等'奖", 5, 1, 2);
        env.addNames({"甲", "乙", "丙", "丁"});
        env.exec("update tb_Name set PrizeID = " + b + " where Title in ('甲', '乙')");
        env.exec("update tb_Name set PrizeID = " + a + " where Title = '丙'");
        PrizeWindows w;
        TFrmPrize& frm = w.list;
        frm.show();
        clickRow(frm, 1);
        // Scripts a yes for the next question, so the click does not wait on a dialog.
        Dialogs::Script::AnswerYes(true);
        QTest::mouseClick(frm.btnDelete, Qt::LeftButton);

        QCOMPARE(Dialogs::Script::Texts(Dialogs::Kind::Question),
                 QStringList({kDeleteQuestion + "二等'奖 ？"}));
        QCOMPARE(env.column("select id from tb_Prize"), QStringList({a}));
        // The two winners of b are freed, the name that never won stays free, and the winner of a
        // keeps prize a.
        QCOMPARE(env.column("select Title from tb_Name where PrizeID is null order by id"),
                 QStringList({"甲", "乙", "丁"}));
        QCOMPARE(env.column("select PrizeID from tb_Name where Title = '丙'"), QStringList({a}));
        QCOMPARE(gridColumn(frm, 1), QStringList({a}));
        QCOMPARE(frm.Adapter()->FocusedRow(), -1);
        QCOMPARE(frm.lblMsg->text(), QStringLiteral("删除成功！"));
        // The success message starts the auto-hide timer, which blanks the label to an empty
        // string, not twelve spaces, within six seconds.
        QVERIFY(frm.tmrAutoHide->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(frm.lblMsg->text(), QString(), 6000);
        QVERIFY(!frm.tmrAutoHide->isActive()); // fires once, then stops
    }

    void answeringNoChangesNothing_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("question");
        // The delete question names the focused prize, A in row 0.
        QTest::newRow("delete") << "btnDelete" << kDeleteQuestion + "A ？";
        QTest::newRow("clear winners") << "btnCleanLucky"
                                       << "将清空全部中奖记录，且不能恢复，是否继续清空？";
        QTest::newRow("clear everything") << "btnCleanAll"
                                          << "将清空全部奖项和中奖记录，且不能恢复，是否继续清空？";
    }
    void answeringNoChangesNothing() {
        QFETCH(QString, button);
        QFETCH(QString, question);
        TestEnv env;
        const QStringList ids = fivePrizes(env);
        env.addNames({"甲", "乙"});
        env.exec("update tb_Name set PrizeID = " + ids[0]);
        PrizeWindows w;
        TFrmPrize& frm = w.list;
        frm.show();
        clickRow(frm, 0);
        Dialogs::Script::AnswerYes(false);
        // findChild looks the button up by object name, so the names in the data must match the
        // form's.
        QTest::mouseClick(frm.findChild<QPushButton*>(button), Qt::LeftButton);

        QCOMPARE(Dialogs::Script::Texts(Dialogs::Kind::Question), QStringList({question}));
        QCOMPARE(titlesBySort(env), QStringList({"A", "B", "C", "D", "E"}));
        QCOMPARE(env.column("select PrizeID from tb_Name"), QStringList({ids[0], ids[0]}));
        QCOMPARE(frm.lblMsg->text(), QString(12, ' '));
        // Declining leaves the focus on the clicked row as well as the data.
        QCOMPARE(frm.Adapter()->FocusedRow(), 0);
    }

    void clearingAfterYes_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("prizesLeft");
        // Clearing winners keeps every prize; clearing everything removes the prizes too.
        QTest::newRow("clear winners") << "btnCleanLucky" << QStringList{"A", "B", "C", "D", "E"};
        QTest::newRow("clear everything") << "btnCleanAll" << QStringList{};
    }
    void clearingAfterYes() {
        QFETCH(QString, button);
        QFETCH(QStringList, prizesLeft);
        TestEnv env;
        const QStringList ids = fivePrizes(env);
        env.addNames({"甲", "乙", "丙"});
        env.exec("update tb_Name set PrizeID = " + ids[1] + " where Title <> '丙'");
        // An empty-string PrizeID is not null, so the later count checks that clearing resets such
        // values as well.
        env.exec("update tb_Name set PrizeID = '' where Title = '丙'");
        PrizeWindows w;
        TFrmPrize& frm = w.list;
        // Before clearing, B in row 1 shows its two winners.
        QCOMPARE(frm.Adapter()->GetCell(5, 1), QStringLiteral("2"));
        Dialogs::Script::AnswerYes(true);
        QTest::mouseClick(frm.findChild<QPushButton*>(button), Qt::LeftButton);

        QCOMPARE(titlesBySort(env), prizesLeft);
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID is not null"),
                 QStringLiteral("0"));
        QCOMPARE(gridColumn(frm, 2), prizesLeft);
        // Drawn counts drop to 0 for every prize that remains.
        QCOMPARE(gridColumn(frm, 5), QStringList(prizesLeft.size(), "0"));
        QCOMPARE(frm.lblMsg->text(), QStringLiteral("清空成功！"));
    }

    void headerClicksDoNotReorder() {
        TestEnv env;
        // Sort order C, A, B differs from both title order and places order, so any header sort
        // would show.
        env.addPrize("C", 3, 1, 1);
        env.addPrize("A", 1, 1, 2);
        env.addPrize("B", 2, 1, 3);
        PrizeWindows w;
        TFrmPrize& frm = w.list;
        frm.show();
        QHeaderView* header = frm.vst->horizontalHeader();
        // Clicks title, places, serial number and title again, each in the middle of its section.
        for (int column : {2, 3, 0, 2}) {
            const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(x, header->height() / 2));
        }
        QCOMPARE(gridColumn(frm, 2), QStringList({"C", "A", "B"}));
        QCOMPARE(gridColumn(frm, 0), QStringList({"1", "2", "3"}));
    }

    void enterRefreshesAndEscCloses() {
        TestEnv env;
        PrizeWindows w;
        TFrmPrize& frm = w.list;
        frm.show();
        QCOMPARE(frm.Adapter()->GetRowCount(), 0);
        env.addPrize("一等奖", 1, 1, 1);
        QCOMPARE(frm.Adapter()->GetRowCount(), 0); // showing alone does not reload
        frm.vst->setFocus();
        // Return in the grid reaches the default button, btnRefresh, which reloads from the table.
        QTest::keyClick(frm.vst, Qt::Key_Return);
        // QTRY polls the label, giving the refresh time to run through the event loop.
        QTRY_COMPARE(frm.lblMsg->text(), QStringLiteral("刷新成功！"));
        QCOMPARE(gridColumn(frm, 2), QStringList({"一等奖"}));

        // Esc pressed in a child widget hides the whole window.
        QTest::keyClick(frm.cbbPrizeSort, Qt::Key_Escape);
        QVERIFY(!frm.isVisible());
        frm.show(); // hidden, not destroyed: the grid is still there
        QCOMPARE(gridColumn(frm, 2), QStringList({"一等奖"}));
    }

    void addOpensTheEmptyEditorAndShowsTheNewPrize() {
        TestEnv env;
        env.addPrize("一等奖", 1, 1, 4);
        PrizeWindows w;
        TFrmPrize& frm = w.list;
        frm.show();
        QStringList seen;
        // The editor runs modally, so the click on btnAdd returns only after it closes; this
        // zero-delay timer runs inside that modal loop to inspect the editor, fill it and press
        // save.
        QTimer::singleShot(0, &w.edit, [&] {
            seen << w.edit.btnSave->text() << w.edit.edtTitle->text()
                 << QString::number(w.edit.isModal() && w.edit.isVisible());
            w.edit.edtTitle->setText("二等奖");
            w.edit.edtAllNum->setText("6");
            w.edit.edtPerNum->setText("2");
            QTest::mouseClick(w.edit.btnSave, Qt::LeftButton);
        });
        QTest::mouseClick(frm.btnAdd, Qt::LeftButton);

        QCOMPARE(seen, QStringList({"增加", "", "1"}));
        QVERIFY(!w.edit.isVisible());
        QCOMPARE(gridColumn(frm, 2), QStringList({"一等奖", "二等奖"}));
        // The new prize gets Sort 5, one past the highest existing Sort 4.
        QCOMPARE(gridColumn(frm, 8), QStringList({"4", "5"}));
        QCOMPARE(frm.lblMsg->text(), QStringLiteral("保存成功！"));
    }

    void doubleClickEditsTheFocusedPrize() {
        TestEnv env;
        env.addPrize("一等奖", 1, 1, 1);
        const QString b = env.addPrize("二等奖", 7, 2, 2, "手机");
        PrizeWindows w;
        TFrmPrize& frm = w.list;
        frm.show();
        clickRow(frm, 1);
        QStringList seen;
        // Same pattern as adding, but opened by a double-click on row 1, and Return in the title
        // field saves.
        QTimer::singleShot(0, &w.edit, [&] {
            seen << w.edit.btnSave->text() << w.edit.lblID->text() << w.edit.edtTitle->text()
                 << w.edit.edtAllNum->text() << w.edit.edtPerNum->text()
                 << w.edit.edtPrizeTitle->text();
            w.edit.edtTitle->setText("特等奖");
            QTest::keyClick(w.edit.edtTitle, Qt::Key_Return);
        });
        const QRect cell = frm.vst->visualRect(frm.vst->model()->index(1, 2));
        QTest::mouseDClick(frm.vst->viewport(), Qt::LeftButton, {}, cell.center());

        // The editor opens in edit mode, showing b's id and filled from b's fields.
        QCOMPARE(seen, QStringList({"修改", b, "二等奖", "7", "2", "手机"}));
        QCOMPARE(gridColumn(frm, 2), QStringList({"一等奖", "特等奖"}));
        QCOMPARE(gridColumn(frm, 1).last(), b);
        QCOMPARE(frm.lblMsg->text(), QStringLiteral("保存成功！"));
        QVERIFY(!w.edit.isVisible());
        // Concatenating Title and Sort checks in one value that the rename kept Sort 2.
        QCOMPARE(env.scalar("select Title || Sort from tb_Prize where id = " + b),
                 QStringLiteral("特等奖2"));
    }
};

// QTEST_MAIN builds the application object and runs each private slot as a test case; the moc
// include supplies the Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(TestFrmPrize)
#include "test_frmprize.moc"
