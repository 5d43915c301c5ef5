/*
 * Drives the backup and restore actions of the draw screen's menu through scripted dialogs, and
 * checks both the files written and the rows left in the tables. Each case builds its own
 * UiTestEnv and queues the file dialog and question answers with Dialogs::Script before triggering
 * an action. It then reads Script::log and Script::texts to see which dialogs came up and what
 * they said. A restore is refused outright for a file that is no backup, and while a round is
 * rolling.
 */
#include "TestSupport.h"

#include "app/AppRoot.h"
#include "core/store/Store.h"
#include "ui/common/Dialogs.h"
#include "ui/common/GridAdapter.h"
#include "ui/draw/DrawScreen.h"
#include "ui/names/NameListWindow.h"
#include "ui/prizes/PrizeListDialog.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>

using Dialogs::Kind;
using Dialogs::Script;

// "备份数据…" and "恢复数据…" on the draw screen's menu.
class TestDataBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The backup is taken while Ann, Bob and Cy are all present, so removing Cy afterwards makes
    // any restore visible as that row coming back.
    void backupThenRestoreFromTheMenu() {
        UiTestEnv env;
        const QString prize = env.addPrize(QStringLiteral("一等奖"), 2, 1, 1);
        env.addNames({"Ann", "Bob", "Cy"});
        DrawScreen frm(testStore());
        const QString backup = env.dir() + QStringLiteral("备份");
        Script::answerSaveFile(backup); // the ending is added
        child<QAction>(frm, "NBackupData")->trigger();
        // The save dialog is the first one asked; its detail carries the file filter, which gives
        // the backup its ending.
        QCOMPARE(Script::log().value(0).detail, QStringLiteral("数据备份文件(*.dll)|*.dll"));
        QVERIFY(QFile::exists(backup + ".dll"));
        QCOMPARE(Script::texts(Kind::Info),
                 QStringList({QStringLiteral("数据已备份到：") +
                              QDir::toNativeSeparators(backup + ".dll")}));

        env.exec("delete from tb_Name where Title = 'Cy'");
        // No: nothing changes.
        Script::clear();
        Script::answerOpenFile(backup + ".dll");
        Script::answerYes(false);
        child<QAction>(frm, "NRestoreData")->trigger();
        // Two dialogs on No: the open dialog, then the question, and the table keeps its two rows.
        QCOMPARE(Script::log().size(), 2);
        QCOMPARE(Script::log()[1].kind, Kind::Question);
        // Restoring replaces all current data, so its question defaults to No.
        QVERIFY(Script::log()[1].defaultNo);
        QCOMPARE(env.column("select Title from tb_Name order by id"), QStringList({"Ann", "Bob"}));
        // Yes: the backup's data, and a dated copy of the data replaced.
        Script::clear();
        Script::answerOpenFile(backup + ".dll");
        Script::answerYes(true);
        child<QAction>(frm, "NRestoreData")->trigger();
        QCOMPARE(env.column("select Title from tb_Name order by id"),
                 QStringList({"Ann", "Bob", "Cy"}));
        // Exactly one notice; only its opening sentence is fixed, so it is matched as a prefix.
        QCOMPARE(Script::texts(Kind::Info).size(), 1);
        QVERIFY(Script::texts(Kind::Info)[0].startsWith(QStringLiteral("数据已从备份恢复。")));
        // The data replaced is kept in the data folder under a name whose wildcard covers the
        // varying part, and exactly one such copy is made.
        QCOMPARE(QDir(env.dataDir()).entryList({QStringLiteral("Data_恢复前_*.dll")}).size(), 1);
        // The backup was logged in the data it was made from, which the kept copy holds.
        QCOMPARE(env.column("select Event from tb_DrawLog order by id"),
                 QStringList({QStringLiteral("恢复数据")}));
        Q_UNUSED(prize);
    }

    // The prize and participant lists left open show the restored data.
    void openListsShowTheRestoredData() {
        // AppRoot gives one draw screen, participant window and prize window. The lists are opened
        // after the tables were edited, so they show one name and two prizes before the restore
        // and must show the backup's two names and one prize after it.
        UiTestEnv env;
        env.addPrize(QStringLiteral("一等奖"), 2, 1, 1);
        env.addNames({"Ann", "Bob"});
        AppRoot root;
        const QString backup = env.dir() + QStringLiteral("b.dll");
        Script::answerSaveFile(backup);
        child<QAction>(*root.drawScreen(), "NBackupData")->trigger();
        env.exec("delete from tb_Name where Title = 'Bob'");
        env.addPrize(QStringLiteral("二等奖"), 1, 1, 2);
        root.nameList()->show();
        root.prizeList()->show();
        QCOMPARE(root.nameList()->adapter()->rowCount(), 1);
        QCOMPARE(root.prizeList()->adapter()->rowCount(), 2);
        Script::answerOpenFile(backup);
        Script::answerYes(true);
        child<QAction>(*root.drawScreen(), "NRestoreData")->trigger();
        QCOMPARE(root.nameList()->adapter()->rowCount(), 2);
        QCOMPARE(root.nameList()->adapter()->cell(2, 1), QStringLiteral("Bob"));
        QCOMPARE(root.prizeList()->adapter()->rowCount(), 1);
    }

    // A file with the backup's ending but plain text content must be rejected before any question,
    // leaving the single participant untouched.
    void aForeignFileIsRefusedWithoutAQuestion() {
        UiTestEnv env;
        env.addNames({"Ann"});
        DrawScreen frm(testStore());
        const QString file = env.dir() + "list.dll";
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Ann\r\nBob\r\n");
        f.close();
        Script::answerOpenFile(file);
        // Yes is queued so that, had a question been asked, the restore would have gone ahead; the
        // empty question list and the unchanged table show that it never was.
        Script::answerYes(true);
        child<QAction>(frm, "NRestoreData")->trigger();
        QCOMPARE(Script::texts(Kind::Question), QStringList());
        QCOMPARE(Script::texts(Kind::Error).size(), 1);
        QVERIFY(Script::texts(Kind::Error)[0].contains(QStringLiteral("当前数据没有改动")));
        QCOMPARE(env.column("select Title from tb_Name"), QStringList({"Ann"}));
    }

    // Two Space presses from idle select a prize and start the rolling, so the restore is tried
    // during a running round.
    void noRestoreWhileARoundRolls() {
        UiTestEnv env;
        env.addPrize(QStringLiteral("一等奖"), 2, 1, 1);
        env.addNames({"Ann", "Bob", "Cy"});
        DrawScreen frm(testStore());
        frm.show();
        QTest::keyClick(&frm, Qt::Key_Space); // ready
        QTest::keyClick(&frm, Qt::Key_Space); // rolling
        QTRY_VERIFY(frm.roundRunning());
        Script::clear();
        child<QAction>(frm, "NRestoreData")->trigger();
        // No open dialog comes up: the restore is refused with one error before a file is even
        // asked for.
        QCOMPARE(Script::texts(Kind::OpenFile), QStringList());
        QCOMPARE(Script::texts(Kind::Error).size(), 1);
        QTest::keyClick(&frm, Qt::Key_Space); // stop
    }
};

// QTEST_MAIN builds the application and runs each private slot in turn; the moc include supplies
// the meta-object code those slots need.
QTEST_MAIN(TestDataBackup)
#include "test_databackup.moc"
