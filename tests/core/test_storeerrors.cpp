/*
 * Checks how store errors are sorted into faults and turned into the text the user sees, and that
 * a change made while another program holds the write lock fails whole. The data rows pass engine
 * texts built by detail() through storeFault() and storeFailureText(). The lock tests set up a
 * TestEnv, take the write lock through OtherProgram or WriteLockHolder, and then call Store
 * methods through testStore(). One of them snapshots the database before and after the change, so
 * a failed change must leave nothing behind.
 */
#include "CoreTestSupport.h"

#include "core/names/NameImport.h"
#include "core/store/Connection.h"
#include "core/store/Schema.h"
#include "core/store/Store.h"
#include "core/store/StoreErrorText.h"

#include <QTest>
#include <functional>

// Registering StoreFault lets QTest carry it as a data column and read it back with QFETCH.
Q_DECLARE_METATYPE(StoreFault)

namespace {

// Engine texts as the store builds them (stage, code, statement, engine's words).
QString detail(int code, const QString& codeText, const QString& engine) {
    // Only the code, its text and the engine's words vary; carriage returns separate the stages.
    // For example, detail(5, "X", "y") gives the stage line, then "Error [5]: X.", then the quoted
    // statement followed by "y".
    return QStringLiteral("Error executing SQL statement.\rError [") + QString::number(code) +
           QStringLiteral("]: ") + codeText + QStringLiteral(".\r\"update tb_Name\": ") + engine;
}

bool startsWithChinese(const QString& text) {
    // Tests only the first character against the CJK Unified Ideographs block U+4E00..U+9FFF, and
    // an empty text counts as not Chinese. This checks that the shown text leads with the
    // localized sentence, not with the engine text.
    return !text.isEmpty() && text[0].unicode() >= 0x4e00 && text[0].unicode() <= 0x9fff;
}

} // namespace

class TestStoreErrors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void faultOfAnEngineText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<StoreFault>("fault");
        QTest::newRow("locked, with its code")
            << detail(5, "The database file is locked", "database is locked") << StoreFault::Locked;
        // A text with no bracketed code still maps to Locked, and this row pins that mapping.
        QTest::newRow("a query that met a lock")
            << QStringLiteral("Could not prepare SQL statement") << StoreFault::Locked;
        QTest::newRow("full disk")
            << detail(13, "Insertion failed because database is full", "database or disk is full")
            << StoreFault::Full;
        QTest::newRow("read-only") << detail(8, "Attempt to write a readonly database",
                                             "attempt to write a readonly database")
                                   << StoreFault::ReadOnly;
        // 1032 keeps 8, SQLite's read-only code, in its low byte, while the code text is only the
        // generic unknown-code wording; the row still expects ReadOnly.
        QTest::newRow("extended read-only code")
            << detail(1032, "Unknown SQLite Error Code \"1032\"", "readonly")
            << StoreFault::ReadOnly;
        QTest::newRow("not a database")
            << detail(26, "File opened that is not a database file", "file is not a database")
            << StoreFault::Damaged;
        QTest::newRow("found damaged at opening")
            << Schema::damagedFileText("/x/Data.dll", "row 3 missing") << StoreFault::Damaged;
        // Code 19 alone stays Other; only the list-locked engine words in the next row turn the
        // same code into ListLocked.
        QTest::newRow("a refused value")
            << detail(19, "Abort due to contraint violation", "refused") << StoreFault::Other;
        QTest::newRow("the list locked by a verifiable draw")
            << detail(19, "Abort due to contraint violation", "公证抽奖进行中，名单已锁定")
            << StoreFault::ListLocked;
        // With no bracketed code and no known words, the text falls through to Other.
        QTest::newRow("no code at all")
            << QStringLiteral("Table is at End of File") << StoreFault::Other;
    }
    void faultOfAnEngineText() {
        QFETCH(QString, text);
        QFETCH(StoreFault, fault);
        QCOMPARE(storeFault(text), fault);
    }

    // What was not done comes first, then what to do, then the engine's text.
    void failureTextOrder_data() {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("advice");
        QTest::newRow("locked") << detail(5, "The database file is locked", "database is locked")
                                << "数据文件正被另一个程序使用，请关闭那个程序后再试一次。";
        QTest::newRow("full") << detail(13, "Insertion failed because database is full",
                                        "database or disk is full")
                              << "磁盘已满，请腾出磁盘空间后再试一次。";
        QTest::newRow("other") << QStringLiteral("boom")
                               << "请检查数据文件后再试一次；下面是数据库给出的原因。";
    }
    void failureTextOrder() {
        QFETCH(QString, engine);
        QFETCH(QString, advice);
        // The expected text is the action, a full stop, the advice, a blank line, and then the
        // engine text unchanged.
        QCOMPARE(storeFailureText("奖项没有删除", engine),
                 "奖项没有删除。" + advice + "\n\n" + engine);
    }

    void aLockedListSaysWhatToDoFirst() {
        // For a locked list, the engine's words become part of the sentence itself and are
        // followed by the instruction; the raw engine text is not appended.
        QCOMPARE(storeFailureText("名单没有保存", detail(19, "Abort due to contraint violation",
                                                         "公证抽奖进行中，名单已锁定")),
                 QStringLiteral("名单没有保存。公证抽奖进行中，名单已锁定。请先在抽奖界面的右键菜单"
                                "中选择“公布抽奖证明…”，再修改名单。"));
    }

    void aTextOfTheProgramsOwnNeedsNoAdvice() {
        const QString damaged = Schema::damagedFileText("/x/Data.dll", "row 3 missing");
        // A damaged-file text built by Schema is appended right after the full stop, with no
        // advice and no blank line.
        QCOMPARE(storeFailureText("奖项列表没有刷新", damaged), "奖项列表没有刷新。" + damaged);
    }

    void failureTextWithoutEngineText() {
        // An empty engine text still gets the generic advice, but nothing follows it.
        QCOMPARE(storeFailureText("奖项没有删除", QString()),
                 QString("奖项没有删除。请检查数据文件后再试一次；下面是数据库给出的原因。"));
    }

    // Another program holds the write lock for longer than the wait: every
    // change fails whole, its error reads as a lock, and nothing changed.
    void changesUnderAnotherProgramsLock_data() {
        // The action value picks a branch of the switch below; 5 and any higher value reach the
        // import branch.
        QTest::addColumn<int>("action");
        QTest::newRow("clear winners") << 0;
        QTest::newRow("delete a prize") << 1;
        QTest::newRow("move a prize up") << 2;
        QTest::newRow("move a prize down") << 3;
        QTest::newRow("add a name") << 4;
        QTest::newRow("import names") << 5;
    }
    void changesUnderAnotherProgramsLock() {
        QFETCH(int, action);
        TestEnv env;
        env.addNames({"Ann", "Bob"});
        // Prizes A and B get sort positions 1 and 2, and giving Ann to A leaves rows for the
        // clearing and deleting actions to touch.
        const QString a = env.addPrize("A", 2, 1, 1);
        const QString b = env.addPrize("B", 2, 1, 2);
        env.exec("update tb_Name set PrizeID = " + a + " where Title = 'Ann'");
        // The snapshot lists each name with its prize id (empty when none) and each prize with its
        // sort, both in id order, so any partial write changes it.
        auto state = [&env] {
            return env.column("select Title || ':' || ifnull(PrizeID, '') from tb_Name "
                              "order by id") +
                   env.column("select Title || ':' || Sort from tb_Prize order by id");
        };
        const QStringList before = state();
        OtherProgram other(env);
        // BEGIN IMMEDIATE plus an insert takes the write lock in the other connection and keeps it
        // there; an empty return means both statements ran.
        QCOMPARE(other.exec("BEGIN IMMEDIATE; insert into tb_Name(Title) values('held')"),
                 QString());
        Store& store = testStore();
        QString error;
        switch (action) {
        case 0:
            error = store.clearAllWinners(WinnersClearing::ClearWinners).error;
            break;
        case 1:
            error = store.deletePrizeAndWinners(a.toLongLong()).error;
            break;
        case 2:
            error = store.movePrizeUp(b.toLongLong(), 2).error;
            break;
        case 3:
            error = store.movePrizeDown(a.toLongLong(), 1).error;
            break;
        case 4:
            error = store.addName("Cy").error;
            break;
        default:
            error = NameImport::importNames(store, {"Cy", "Dee"}).error;
            break;
        }
        // The error text comes from the store, and it must both classify as Locked and appear
        // whole inside the shown text.
        QVERIFY2(!error.isEmpty(), "the change went through under the lock");
        QCOMPARE(storeFault(error), StoreFault::Locked);
        const QString shown = storeFailureText("没有完成", error);
        QVERIFY(startsWithChinese(shown));
        QVERIFY(shown.contains(error));
        // Rolling back frees the lock and drops the 'held' row, so the snapshot compares only what
        // the store itself might have written.
        QCOMPARE(other.exec("ROLLBACK"), QString());
        QCOMPARE(state(), before);
    }

    // The wait for a lock is short enough that the window never stays frozen
    // for more than about a second, yet a lock held for a moment is waited out.
    void aLockHeldForAMomentIsWaitedOut() {
        // The wait constant is checked at compile time never to exceed one second.
        static_assert(kBusyWaitMs <= 1000);
        TestEnv env;
        StatementResult r;
        {
            // The holder gives up the lock after half the wait, so addName has to succeed within
            // its own wait. The scope ends the holder before the table is read.
            WriteLockHolder lock(env, kBusyWaitMs / 2);
            r = testStore().addName("Cy");
        }
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(env.column("select Title from tb_Name"), QStringList{"Cy"});
    }
};

QTEST_GUILESS_MAIN(TestStoreErrors)
#include "test_storeerrors.moc"
