/*
 * Tests TfrmName, the participant-list window, covering its layout, loading all entries or only
 * the winners from tb_Name joined to tb_Prize, search, in-place editing, adding, deleting,
 * clearing, exporting and its keyboard handling. Each test sets up a TestEnv database, either bare
 * or through Fixture, creates the form and drives it with button clicks, adapter calls or
 * simulated keys and mouse clicks. It then checks the grid, the stored rows queried through env,
 * and the dialogs recorded by Script. Dialog answers must be scripted before the action that asks;
 * the tests rely on an unscripted question counting as No and an unscripted save as Cancel.
 */
#include "TestSupport.h"

#include "data/SqliteHelper.h"
#include "forms/names/ufrmName.h"
#include "util/Dialogs.h"
#include "util/uVirtualTreeHelper.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>

using Dialogs::Kind;
using Dialogs::Script;

namespace {

// Compared as exact text with what the observer records, so every space and CR LF is part of the
// expectation; rows come in entry id order.
const QString kAllSql = QStringLiteral(" select n.id, n.Title as NameTitle, n.PicName, p.Title "
                                       "PrizeTitle \r\n from tb_Name n \r\n left join tb_Prize p "
                                       "on n.PrizeID = p.id \r\n order by n.id asc \r\n");
// Only rows with a prize, ordered by prize id rather than entry id, so winners follow prize order.
const QString kWinnersSql =
    QStringLiteral(" select n.id, n.Title as NameTitle, n.PicName, p.Title PrizeTitle \r\n from "
                   "tb_Name n \r\n left join tb_Prize p on n.PrizeID = p.id \r\n where n.PrizeID "
                   "is not null \r\n order by p.id asc \r\n");

// Reads one column in display order, which follows the grid's current sort.
QStringList gridColumn(const TfrmName& frm, int column) {
    QStringList out;
    for (int r = 0; r < frm.Adapter()->GetRowCount(); ++r)
        out << frm.Adapter()->GetCell(column, r);
    return out;
}

// Stored titles in id order, independent of what the grid shows or how it is sorted.
QStringList titles(TestEnv& env) {
    return env.column("select Title from tb_Name order by id");
}

// Ann, Bob (wins P2), Cy (wins P1), Dan; P1 has the smaller id.
struct Fixture {
    TestEnv env;
    QString p1, p2;
    Fixture() {
        // Prize ids are kept as strings for use in SQL text and in comparisons with env.scalar.
        p1 = env.addPrize(QStringLiteral("一等奖"), 1, 1, 2);
        p2 = env.addPrize(QStringLiteral("二等奖"), 2, 1, 1);
        env.addNames({"Ann", "Bob", "Cy", "Dan"});
        env.exec(QStringLiteral("update tb_Name set PrizeID = %1 where Title = 'Bob'").arg(p2));
        // Cy holds the prize with the smaller id, so the winners view lists Cy before Bob even
        // though Bob has the lower entry id.
        env.exec(QStringLiteral("update tb_Name set PrizeID = %1 where Title = 'Cy'").arg(p1));
    }
};

void typeIntoCell(TfrmName& frm, int row, const QString& text) {
    // Opens the editor on the display-text column (column 2) of the given row; the editor is then
    // found as a QLineEdit child of the viewport.
    frm.Adapter()->EditCell(row, 2);
    QLineEdit* editor = frm.vst->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    // Selecting everything first makes the typed text replace the old value instead of adding to
    // it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // Return commits the edit; QTRY_VERIFY keeps processing events until the editor has closed or
    // its timeout ends.
    QTRY_VERIFY(!frm.Adapter()->IsEditing());
    QCoreApplication::processEvents(); // the accepted text arrives queued
}

} // namespace

class TestFrmName : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void layoutAndColumns() {
        TestEnv env;
        TfrmName frm;
        QCOMPARE(frm.windowTitle(), QStringLiteral("设置名单"));
        QCOMPARE(frm.grpNameList->title(), QStringLiteral("已录入名单"));
        QCOMPARE(frm.grpOperate->title(), QStringLiteral("操作"));
        QStringList captions;
        QLayout* layout = frm.grpOperate->layout();
        for (int i = 0; i < layout->count(); ++i)
            if (auto* b = qobject_cast<QPushButton*>(layout->itemAt(i)->widget()))
                captions << b->text();
        QCOMPARE(captions, QStringList({"查找", "全部名单", "中奖名单", "新增", "删除",
                                        "清空全部名单", "清空中奖记录", "生成号码", "导入名单",
                                        "导出全部名单", "导出中奖名单"}));
        QCOMPARE(frm.btnExportLucky->objectName(), QStringLiteral("btnExportLucky"));
        QCOMPARE(frm.vst->objectName(), QStringLiteral("vst"));

        TVirtualTreeAdapter* a = frm.Adapter();
        QCOMPARE(a->ColumnCount(), 4);
        const QStringList expected{"序号", "id", "抽奖显示内容(不能重复)", "中奖奖项"};
        const QList<int> widths{70, 30, 300, 150};
        for (int c = 0; c < 4; ++c) {
            QCOMPARE(a->ColumnCaption(c), expected[c]);
            QCOMPARE(a->ColumnVisible(c), c != 1);
            QCOMPARE(frm.vst->isColumnHidden(c), c == 1);
            // Only visible columns have their widths checked.
            if (c != 1)
                QCOMPARE(frm.vst->columnWidth(c), widths[c]);
        }
        QVERIFY(a->Sortable());
    }

    void loadsAllEntriesOrOnlyTheWinners() {
        Fixture f;
        TfrmName frm;
        QStringList sent;
        // Records every statement sent, so the comparison proves that one load sends exactly one
        // query.
        SetStatementObserver([&](const QString& sql) { sent << sql; });
        frm.LoadNameList(false);
        QCOMPARE(sent, QStringList({kAllSql}));
        // The first column is a running number in display order, not the entry id; the hidden id
        // column holds the stored ids.
        QCOMPARE(gridColumn(frm, 0), QStringList({"1", "2", "3", "4"}));
        QCOMPARE(gridColumn(frm, 2), QStringList({"Ann", "Bob", "Cy", "Dan"}));
        QCOMPARE(gridColumn(frm, 3), QStringList({"", "二等奖", "一等奖", ""}));
        QCOMPARE(gridColumn(frm, 1),
                 f.env.column("select id from tb_Name order by id")); // the hidden id
        QCOMPARE(frm.grpNameList->title(), QStringLiteral("已录入名单 - 共 4 个参选人"));

        sent.clear();
        frm.LoadNameList(true);
        QCOMPARE(sent, QStringList({kWinnersSql}));
        // In the winners view the numbers restart at 1 for the first row shown.
        QCOMPARE(gridColumn(frm, 0), QStringList({"1", "2"}));
        QCOMPARE(gridColumn(frm, 2), QStringList({"Cy", "Bob"})); // by prize id
        QCOMPARE(gridColumn(frm, 3), QStringList({"一等奖", "二等奖"}));
        QCOMPARE(frm.grpNameList->title(), QStringLiteral("已录入名单 - 共 2 个参选人"));
        frm.btnAllName->click();
        QCOMPARE(frm.Adapter()->GetRowCount(), 4);
        frm.btnLucky->click();
        QCOMPARE(frm.Adapter()->GetRowCount(), 2);
    }

    void everyShowReloadsAndDropsTheSort() {
        Fixture f;
        TfrmName frm;
        frm.show();
        QCOMPARE(frm.Adapter()->GetRowCount(), 4);
        frm.Adapter()->HeaderClick(Qt::LeftButton, 2); // descending
        QCOMPARE(gridColumn(frm, 2).first(), QStringLiteral("Dan"));
        // The name is added straight to the database, so only a reload can show it.
        f.env.addNames({"Eve"});
        frm.hide();
        frm.show();
        // The reshown grid is back in id order and includes Eve, so showing the window both
        // reloads and clears the descending sort.
        QCOMPARE(gridColumn(frm, 2), QStringList({"Ann", "Bob", "Cy", "Dan", "Eve"}));
        QCOMPARE(frm.grpNameList->title(), QStringLiteral("已录入名单 - 共 5 个参选人"));
    }

    void searchFocusesTheLastMatch_data() {
        QTest::addColumn<QString>("answer"); // "<cancel>" for Cancel
        QTest::addColumn<int>("focused");
        // "an" matches Ann, Joanna and Dan regardless of case, in rows 0, 1 and 3; the last match,
        // row 3, gets the focus.
        QTest::newRow("last of several") << "an" << 3;
        // Only xABCy in row 2 contains "abc" when case is ignored.
        QTest::newRow("letter case ignored") << "abc" << 2;
        QTest::newRow("no match: nothing happens") << "zzz" << 0;
        QTest::newRow("empty text: nothing happens") << "" << 0;
        QTest::newRow("cancel: nothing happens") << "<cancel>" << 0;
    }
    void searchFocusesTheLastMatch() {
        QFETCH(QString, answer);
        QFETCH(int, focused);
        TestEnv env;
        env.addNames({"Ann", "Joanna", "xABCy", "Dan"});
        TfrmName frm;
        frm.show();
        // Row 0 is selected first, so "nothing happens" means the focus and selection stay on row
        // 0.
        frm.Adapter()->SelectRow(0, true);
        // std::nullopt scripts the Cancel button; any other value is the text typed into the input
        // box.
        Script::AnswerInput(answer == "<cancel>" ? std::nullopt : std::optional<QString>(answer));
        frm.btnSearch->click();
        // The input box is the only dialog shown, whatever the search finds.
        QCOMPARE(Script::Log().size(), 1);
        QCOMPARE(Script::Log()[0].kind, Kind::Input);
        QCOMPARE(Script::Log()[0].caption, QStringLiteral("请输入抽奖显示内容"));
        QCOMPARE(Script::Log()[0].text, QStringLiteral("关键字："));
        QCOMPARE(Script::Log()[0].detail, QString());
        QCOMPARE(frm.Adapter()->FocusedRow(), focused);
        QVERIFY(frm.vst->selectionModel()->isRowSelected(focused, QModelIndex()));
    }

    void onlyTheDisplayTextIsEditable() {
        Fixture f;
        TfrmName frm;
        frm.show();
        for (int c = 0; c < 4; ++c)
            QCOMPARE(frm.vstEditing(0, c), c == 2);
        auto centre = [&](int row, int column) {
            return frm.vst->visualRect(frm.vst->model()->index(row, column)).center();
        };
        QTest::mouseClick(frm.vst->viewport(), Qt::LeftButton, {}, centre(1, 0));
        QVERIFY(!frm.Adapter()->IsEditing());
        QTest::mouseClick(frm.vst->viewport(), Qt::LeftButton, {}, centre(1, 3));
        QVERIFY(!frm.Adapter()->IsEditing());
        QTest::mouseClick(frm.vst->viewport(), Qt::LeftButton, {}, centre(1, 2));
        // A single click on the text column opens the editor at once, and it starts out holding
        // the row's current text.
        QVERIFY(frm.Adapter()->IsEditing()); // at once
        QLineEdit* editor = frm.vst->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QCOMPARE(editor->text(), QStringLiteral("Bob"));
    }

    void editingStoresTheNewText() {
        Fixture f;
        TfrmName frm;
        frm.show();
        // The apostrophe checks that a quote character in the text is stored intact.
        typeIntoCell(frm, 0, QStringLiteral("O'Neil"));
        QCOMPARE(titles(f.env), QStringList({"O'Neil", "Bob", "Cy", "Dan"}));
        QCOMPARE(gridColumn(frm, 2), QStringList({"O'Neil", "Bob", "Cy", "Dan"}));
        QCOMPARE(Script::Log().size(), 0);
    }

    void aDuplicateEditIsRefusedAndBothEntriesStay() {
        Fixture f;
        TfrmName frm;
        frm.show();
        // "BOB" differs from the existing "Bob" only in letter case and is still refused as a
        // duplicate.
        typeIntoCell(frm, 0, QStringLiteral("BOB"));
        QCOMPARE(Script::Texts(Kind::Error), QStringList({"抽奖名单已存在！"}));
        QCOMPARE(Script::Log()[0].caption, QStringLiteral("错误"));
        QCOMPARE(titles(f.env), QStringList({"Ann", "Bob", "Cy", "Dan"}));
        QCOMPARE(gridColumn(frm, 2), QStringList({"Ann", "Bob", "Cy", "Dan"}));
    }

    void aNewRowIsStoredWhenItsTextIsTyped() {
        Fixture f;
        TfrmName frm;
        frm.show();
        frm.btnAdd->click();
        QCOMPARE(frm.Adapter()->GetRowCount(), 5);
        QCOMPARE(frm.Adapter()->FocusedRow(), 4);
        // A row from Add has an empty hidden id until its text is stored.
        QCOMPARE(frm.Adapter()->GetCell(1, 4), QString()); // not stored yet
        QCOMPARE(titles(f.env).size(), 4);
        typeIntoCell(frm, 4, QStringLiteral("Eve"));
        QCOMPARE(titles(f.env), QStringList({"Ann", "Bob", "Cy", "Dan", "Eve"}));
        QCOMPARE(frm.Adapter()->GetRowCount(), 5);
        QCOMPARE(frm.Adapter()->FocusedRow(), 4);
        QVERIFY(frm.vst->selectionModel()->isRowSelected(4, QModelIndex()));
        QCOMPARE(frm.Adapter()->GetCell(2, 4), QStringLiteral("Eve"));
        // After storing, the hidden id is filled in, the row stays focused and selected, and the
        // count in the title rises to 5.
        QVERIFY(!frm.Adapter()->GetCell(1, 4).isEmpty());
        QCOMPARE(frm.grpNameList->title(), QStringLiteral("已录入名单 - 共 5 个参选人"));
    }

    void anUnusedNewRowVanishesAtTheNextLoad() {
        Fixture f;
        TfrmName frm;
        frm.show();
        frm.btnAdd->click();
        frm.btnAllName->click();
        // A new row that was never given text is not stored, so a reload drops it.
        QCOMPARE(frm.Adapter()->GetRowCount(), 4);
    }

    void editingAWinnerSwitchesToAllEntries() {
        Fixture f;
        TfrmName frm;
        frm.show();
        // In the winners view row 1 is Bob.
        frm.btnLucky->click();
        QCOMPARE(gridColumn(frm, 2), QStringList({"Cy", "Bob"}));
        typeIntoCell(frm, 1, QStringLiteral("Bobby"));
        QCOMPARE(titles(f.env), QStringList({"Ann", "Bobby", "Cy", "Dan"}));
        QCOMPARE(gridColumn(frm, 2), QStringList({"Ann", "Bobby", "Cy", "Dan"}));
        QCOMPARE(frm.grpNameList->title(), QStringLiteral("已录入名单 - 共 4 个参选人"));
        // The entry keeps its prize.
        QCOMPARE(f.env.scalar("select PrizeID from tb_Name where Title = 'Bobby'"), f.p2);
    }

    void deleteAsksFirst_data() {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No") << false;
        QTest::newRow("Yes") << true;
    }
    void deleteAsksFirst() {
        QFETCH(bool, yes);
        Fixture f;
        TfrmName frm;
        frm.show();
        frm.btnLucky->click();             // a delete reloads all entries whatever was shown
        // In the winners view row 1 is Bob, whose name appears in the question.
        frm.Adapter()->SelectRow(1, true); // Bob
        Script::AnswerYes(yes);
        frm.btnDelete->click();
        QCOMPARE(Script::Texts(Kind::Question),
                 QStringList({"删除后不能恢复，是否确定删除：Bob ？"}));
        QCOMPARE(titles(f.env), yes ? QStringList({"Ann", "Cy", "Dan"})
                                    : QStringList({"Ann", "Bob", "Cy", "Dan"}));
        // After No the winners view's two rows stay; after Yes the three remaining entries are
        // shown.
        QCOMPARE(frm.Adapter()->GetRowCount(), yes ? 3 : 2);
    }

    void deleteWithoutAFocusedRowDoesNothing() {
        Fixture f;
        TfrmName frm;
        frm.show();
        // Right after show no row is focused, so no question is asked and nothing is deleted.
        frm.btnDelete->click();
        QCOMPARE(Script::Log().size(), 0);
        QCOMPARE(titles(f.env).size(), 4);
    }

    void deleteRightAfterOpeningTheWindowDoesNothing() {
        Fixture f;
        TfrmName frm;
        frm.show();
        QApplication::setActiveWindow(&frm); // the grid, first in the tab order, gets the focus
        // The grid having keyboard focus does not mean a row is focused, so the delete still asks
        // nothing.
        QVERIFY(frm.vst->hasFocus());
        Script::AnswerYes(true);
        frm.btnDelete->click();
        QCOMPARE(Script::Log().size(), 0);
        QCOMPARE(titles(f.env).size(), 4);
    }

    void deletingAnUnstoredRowSendsNoStatement() {
        Fixture f;
        TfrmName frm;
        frm.show();
        frm.btnAdd->click();
        QStringList sent;
        SetStatementObserver([&](const QString& sql) { sent << sql; });
        Script::AnswerYes(true);
        frm.btnDelete->click();
        // The question shows an empty name, since the row has no text.
        QCOMPARE(Script::Texts(Kind::Question), QStringList({"删除后不能恢复，是否确定删除： ？"}));
        // The row was never stored, so no delete is sent; the only statement is the reload of all
        // entries.
        QCOMPARE(sent, QStringList({kAllSql})); // only the reload
        QCOMPARE(Script::Texts(Kind::Error), QStringList());
        QCOMPARE(Script::Texts(Kind::Message), QStringList());
        QCOMPARE(frm.Adapter()->GetRowCount(), 4);
        QCOMPARE(titles(f.env).size(), 4);
    }

    void clearAllEntries() {
        Fixture f;
        TfrmName frm;
        frm.show();
        // With no scripted answer the question counts as No, and the four entries stay.
        frm.btnClean->click(); // No
        QCOMPARE(Script::Texts(Kind::Question),
                 QStringList({"将清空全部名单，且不能恢复，是否继续清空？"}));
        QCOMPARE(titles(f.env).size(), 4);
        Script::AnswerYes(true);
        frm.btnClean->click();
        QCOMPARE(titles(f.env), QStringList());
        QCOMPARE(frm.Adapter()->GetRowCount(), 0);
        QCOMPARE(frm.grpNameList->title(), QStringLiteral("已录入名单 - 共 0 个参选人"));
    }

    void clearAllWinnerRecords() {
        Fixture f;
        TfrmName frm;
        frm.show();
        frm.btnCleanAllLucky->click(); // No
        QCOMPARE(Script::Texts(Kind::Question),
                 QStringList({"将清空全部中奖记录，且不能恢复，是否继续清空？"}));
        QCOMPARE(f.env.scalar("select count(*) from tb_Name where PrizeID is not null"), "2");
        Script::AnswerYes(true);
        frm.btnLucky->click();
        // Clearing from the winners view leaves the grid showing all four entries, each with an
        // empty prize column.
        frm.btnCleanAllLucky->click();
        QCOMPARE(f.env.scalar("select count(*) from tb_Name where PrizeID is not null"), "0");
        QCOMPARE(gridColumn(frm, 2), QStringList({"Ann", "Bob", "Cy", "Dan"}));
        QCOMPARE(gridColumn(frm, 3), QStringList({"", "", "", ""}));
    }

    void exports_data() {
        QTest::addColumn<bool>("winners");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QByteArray>("rows");
        QTest::newRow("all") << false << "全部名单"
                             << QStringLiteral(
                                    "1\tAnn\t\t\r\n2\tBob\t二等奖\t\r\n3\tCy\t一等奖\t\r\n"
                                    "4\tDan\t\t\r\n")
                                    .toUtf8();
        QTest::newRow("winners")
            << true << "中奖名单"
            << QStringLiteral("1\tCy\t一等奖\t\r\n2\tBob\t二等奖\t\r\n").toUtf8();
    }
    void exports() {
        QFETCH(bool, winners);
        QFETCH(QString, prefix);
        QFETCH(QByteArray, rows);
        Fixture f;
        // Set before the export so the expected UTF-8 bytes hold, and cleared afterwards so later
        // tests use the configured or system encoding.
        SetExportCodec("UTF-8");
        TfrmName frm;
        frm.show();
        // The test starts in the winners view, so exporting all entries also shows that the export
        // reloads its own view.
        frm.btnLucky->click();
        const QString path = f.env.dir() + "list.txt";
        Script::AnswerSaveFile(path);
        (winners ? frm.btnExportLucky : frm.btnExportAll)->click();
        SetExportCodec(QByteArray());

        const QStringList proposals = Script::Texts(Kind::SaveFile);
        QCOMPARE(proposals.size(), 1);
        // The proposed file name is the prefix followed by a four-digit year, two-digit month and
        // day, an underscore and six digits; only the digit pattern is checked.
        QVERIFY2(QRegularExpression("^" + prefix + "\\d{4}-\\d\\d-\\d\\d_\\d{6}$")
                     .match(proposals[0])
                     .hasMatch(),
                 qPrintable(proposals[0]));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(),
                 QStringLiteral("序号\t抽奖显示内容(不能重复)\t中奖奖项\t\r\n").toUtf8() + rows);
        // The grid shows the exported view afterwards.
        QCOMPARE(frm.Adapter()->GetRowCount(), winners ? 2 : 4);
    }

    void theDrawScreenExportsWinnersFromAHiddenWindow() {
        Fixture f;
        SetExportCodec("UTF-8");
        TfrmName frm; // never shown
        const QString path = f.env.dir() + "w.txt";
        Script::AnswerSaveFile(path);
        // Called directly without showing the window; it still exports the winners in prize order
        // and leaves the window hidden.
        frm.ExportWinners();
        SetExportCodec(QByteArray());
        QVERIFY(!frm.isVisible());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().endsWith(QStringLiteral("2\tBob\t二等奖\t\r\n").toUtf8()));
        QVERIFY(Script::Texts(Kind::SaveFile).value(0).startsWith(QStringLiteral("中奖名单")));
    }

    void escClosesTheWindowFromAnyControl_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("grid") << "vst";
        QTest::newRow("button") << "btnDelete";
    }
    void escClosesTheWindowFromAnyControl() {
        QFETCH(QString, control);
        Fixture f;
        TfrmName frm;
        frm.show();
        QWidget* w = frm.findChild<QWidget*>(control);
        QVERIFY(w);
        // Escape hides the window from the grid or from a button alike, without any question or
        // change.
        QTest::keyClick(w, Qt::Key_Escape);
        QVERIFY(!frm.isVisible());
        QCOMPARE(Script::Log().size(), 0); // nothing asked, nothing changed
        QCOMPARE(titles(f.env).size(), 4);
    }

    void escWhileEditingOnlyDropsTheEdit() {
        Fixture f;
        TfrmName frm;
        frm.show();
        frm.Adapter()->EditCell(0, 2);
        QLineEdit* editor = frm.vst->viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("Zed"));
        // Escape in the editor only drops the edit: the window stays open and the stored text is
        // unchanged.
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(frm.isVisible());
        QVERIFY(!frm.Adapter()->IsEditing());
        QCOMPARE(titles(f.env), QStringList({"Ann", "Bob", "Cy", "Dan"}));
        // Once no editor is open, Escape on the grid closes the window.
        QTest::keyClick(frm.vst, Qt::Key_Escape); // now it closes
        QVERIFY(!frm.isVisible());
    }

    void enterReloadsAllEntries() {
        Fixture f;
        TfrmName frm;
        frm.show();
        frm.btnLucky->click();
        // Return on the grid reloads all entries even from the winners view.
        QTest::keyClick(frm.vst, Qt::Key_Return);
        QCOMPARE(frm.Adapter()->GetRowCount(), 4);
        // Enter on a focused button presses that button.
        QTest::keyClick(frm.btnLucky, Qt::Key_Return);
        QCOMPARE(frm.Adapter()->GetRowCount(), 2);
    }

    void errorsEndTheActionWithAMessage() {
        TestEnv env;
        TfrmName frm;
        // Dropping the table makes the next load fail.
        env.exec(QStringLiteral("drop table tb_Name"));
        frm.btnAllName->click();
        QCOMPARE(Script::Texts(Kind::Error).size(), 1);
        // The failed load shows exactly one error dialog and leaves the title without a count.
        QCOMPARE(frm.grpNameList->title(), QStringLiteral("已录入名单"));
    }
};

// QTEST_MAIN builds the application and runs every private slot; the moc include is needed because
// the Q_OBJECT class is declared in this file.
QTEST_MAIN(TestFrmName)
#include "test_frmname.moc"
