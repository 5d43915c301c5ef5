#include "CoreTestSupport.h"

#include "core/store/Connection.h"
#include "core/store/Statements.h"
#include "core/store/Store.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <atomic>
#include <sqlite3.h>
#include <thread>

namespace {

// The first column of every row of `sql` in the database file `path`,
// opened with `key` the way any other client would.
QStringList read(const QString& path, const QString& sql, const QByteArray& key = databaseKey()) {
    sqlite3* db = nullptr;
    QStringList out;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_key(db, key.constData(), int(key.size()));
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return out;
}

QString scalarIn(const QString& path, const QString& sql) {
    return read(path, sql).value(0);
}

// The files of the data folder whose names begin with "Data_恢复前_".
QStringList keptFiles(const TestEnv& env) {
    return QDir(env.dataDir()).entryList({QStringLiteral("Data_恢复前_*")}, QDir::Files);
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A database file at `path` with the tables of the draw, written with `key`
// (empty: not encrypted).
void makeDatabase(const QString& path, const QByteArray& key, bool tables) {
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    if (!key.isEmpty())
        sqlite3_key(db, key.constData(), int(key.size()));
    const char* sql =
        tables ? "create table tb_Prize(id integer primary key, Title, AllNum, PerNum, PrizeTitle,"
                 " PicName, Sort); create table tb_Name(id integer primary key, Title, PicName,"
                 " PrizeID); create view vb_Prize_HadNum as select *, 0 as HadNum from tb_Prize;"
                 " insert into tb_Name(Title) values('Intruder');"
               : "create table other(x); insert into other values(1);";
    QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A backup is what was committed: a round another program has not
    // committed yet is not in it, the committed round is, and the log says so.
    void aBackupHoldsWhatWasCommitted() {
        TestEnv env;
        const QString prize = env.addPrize(QStringLiteral("一等奖"), 3, 3, 1);
        env.addNames({"Ann", "Bob", "Cy", "Dan"});
        OtherProgram other(env);
        QCOMPARE(other.exec("begin immediate; update tb_Name set PrizeID = " + prize +
                            " where Title in ('Ann', 'Bob', 'Cy')"),
                 QString());
        const QString target = env.dir() + QStringLiteral("备份/第一次.dll");
        QDir().mkpath(env.dir() + QStringLiteral("备份"));
        const StatementResult first = testStore().backupTo(target);
        QVERIFY2(first.ok, qPrintable(first.error));
        QCOMPARE(read(target, "select Title from tb_Name order by id"),
                 QStringList({"Ann", "Bob", "Cy", "Dan"}));
        QCOMPARE(scalarIn(target, "select count(*) from tb_Name where PrizeID is not null"), "0");
        QCOMPARE(other.exec("commit"), QString());
        QVERIFY(testStore().backupTo(target).ok); // replaces the earlier copy
        QCOMPARE(scalarIn(target, "select count(*) from tb_Name where PrizeID is not null"), "3");
        // Encrypted with the data file's key: unreadable without it.
        QCOMPARE(read(target, "select count(*) from tb_Name", QByteArray("wrong")), QStringList());
        QVERIFY(!QFile::exists(target + ".part"));
        // The first backup could not be logged while the other program held
        // the write lock; the second is.
        QCOMPARE(env.column("select Event || '|' || Title from tb_DrawLog order by id"),
                 QStringList({QStringLiteral("备份数据|") + QDir::toNativeSeparators(target)}));
    }

    // Rounds recorded by another program while backups are made: every
    // backup holds whole rounds, its winners matching its log.
    void backupsWhileAnotherProgramRecordsRounds() {
        TestEnv env;
        const QString prize = env.addPrize(QStringLiteral("一等奖"), 1000, 5, 1);
        QStringList names;
        for (int i = 0; i < 400; ++i)
            names << QStringLiteral("n%1").arg(i);
        env.addNames(names);
        OtherProgram other(env);
        other.exec("pragma busy_timeout = 5000");
        std::atomic<bool> done{false};
        std::atomic<int> rounds{0};
        std::thread recorder([&] {
            for (int round = 1; round <= 60; ++round) {
                const QString ids = QStringLiteral("(select id from tb_Name where PrizeID is null "
                                                   "order by id limit 5)");
                const QString error = other.exec(
                    "begin immediate; insert into tb_DrawLog(Event, PrizeID, Round, Title) "
                    "select '中奖', " +
                    prize + ", " + QString::number(round) + ", Title from tb_Name where id in " +
                    ids + "; update tb_Name set PrizeID = " + prize + " where id in " + ids +
                    "; commit");
                if (!error.isEmpty()) {
                    other.exec("rollback");
                    continue;
                }
                ++rounds;
            }
            done = true;
        });
        int backups = 0;
        const QString target = env.dir() + "b.dll";
        while (!done || backups == 0) {
            const StatementResult r = testStore().backupTo(target);
            QVERIFY2(r.ok, qPrintable(r.error));
            ++backups;
            const int winners =
                scalarIn(target, "select count(*) from tb_Name where PrizeID is not null").toInt();
            QCOMPARE(winners % 5, 0);
            QCOMPARE(
                scalarIn(target, "select count(*) from tb_DrawLog where Event = '中奖'").toInt(),
                winners);
            QCOMPARE(scalarIn(target, "pragma quick_check"), "ok");
        }
        recorder.join();
        QVERIFY(rounds > 0);
        QVERIFY(testStore().backupTo(target).ok);
        QCOMPARE(scalarIn(target, "select count(*) from tb_Name where PrizeID is not null").toInt(),
                 5 * rounds);
    }

    // Only a data file of this program with this key replaces the data; the
    // refusal says why, and nothing changes.
    void aFileThatIsNoBackupIsRefused_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said"); // part of the refusal
        const QString notOurs = QStringLiteral("不是本程序用同一密钥加密的数据文件");
        QTest::newRow("missing") << "missing" << QStringLiteral("不存在");
        QTest::newRow("a folder") << "folder" << QStringLiteral("不是文件");
        QTest::newRow("text") << "text" << notOurs;
        QTest::newRow("empty") << "empty" << notOurs;
        QTest::newRow("not encrypted") << "plain" << notOurs;
        QTest::newRow("another key") << "otherkey" << notOurs;
        QTest::newRow("without the tables") << "foreign" << notOurs;
        QTest::newRow("damaged") << "damaged" << QStringLiteral("已损坏");
        QTest::newRow("the data file itself") << "self" << QStringLiteral("当前的数据文件");
    }
    void aFileThatIsNoBackupIsRefused() {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        TestEnv env;
        env.addNames({"Ann", "Bob"});
        QString file = env.dir() + "chosen.dll";
        if (kind == "folder")
            QDir().mkpath(file);
        else if (kind == "text")
            writeBytes(file, "张三\r\n李四\r\n");
        else if (kind == "empty")
            writeBytes(file, QByteArray());
        else if (kind == "plain")
            makeDatabase(file, QByteArray(), true);
        else if (kind == "otherkey")
            makeDatabase(file, "not the key", true);
        else if (kind == "foreign")
            makeDatabase(file, databaseKey(), false);
        else if (kind == "self")
            file = env.dataDir() + "Data.dll";
        else if (kind == "damaged") {
            QStringList many;
            for (int i = 0; i < 3000; ++i)
                many << QStringLiteral("名字%1").arg(i);
            env.addNames(many);
            QVERIFY(testStore().backupTo(file).ok);
            env.exec("delete from tb_Name where Title like '名字%'");
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(f.size() / 2);
            f.write(QByteArray(8192, '\x5a'));
        }
        const QByteArray before = QFile(env.dataDir() + "Data.dll").exists()
                                      ? [&] {
                                            QFile f(env.dataDir() + "Data.dll");
                                            f.open(QIODevice::ReadOnly);
                                            return f.readAll();
                                        }()
                                      : QByteArray();
        QString kept;
        const StatementResult r = testStore().restoreFrom(file, &kept);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(said), qPrintable(r.error));
        QVERIFY(kept.isEmpty());
        QCOMPARE(keptFiles(env), QStringList());
        QFile data(env.dataDir() + "Data.dll");
        QVERIFY(data.open(QIODevice::ReadOnly));
        QCOMPARE(data.readAll(), before);
        QCOMPARE(env.column("select Title from tb_Name order by id"), QStringList({"Ann", "Bob"}));
        QCOMPARE(env.scalar("select count(*) from tb_DrawLog where Event = '恢复数据'"), "0");
    }

    // A good backup replaces the data; the data replaced stays beside it,
    // dated; the draw goes on from the restored data.
    void aRestoredBackupIsDrawnFrom() {
        TestEnv env;
        const QString prize = env.addPrize(QStringLiteral("一等奖"), 2, 1, 1);
        env.addNames({"Ann", "Bob", "Cy"});
        QVERIFY(testStore().recordRound(prize.toLongLong(), {"Ann"}, 1).result.ok);
        const QString backup = env.dir() + QStringLiteral("活动前.dll");
        QVERIFY(testStore().backupTo(backup).ok);
        // The event goes on, then the operator goes back to the backup.
        QVERIFY(testStore().recordRound(prize.toLongLong(), {"Bob"}, 2).result.ok);
        env.addNames({"Late"});
        QString kept;
        const StatementResult r = testStore().restoreFrom(backup, &kept);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(keptFiles(env).size(), 1);
        QCOMPARE(QFileInfo(kept).fileName(), keptFiles(env).value(0));
        QVERIFY(
            QRegularExpression(QStringLiteral("^Data_恢复前_\\d{4}-\\d\\d-\\d\\d_\\d{6}\\.dll$"))
                .match(QFileInfo(kept).fileName())
                .hasMatch());
        // The kept file is the data as it was, readable with the key.
        QCOMPARE(read(kept, "select Title from tb_Name where PrizeID is not null order by id"),
                 QStringList({"Ann", "Bob"}));
        QCOMPARE(read(kept, "select Title from tb_Name order by id").size(), 4);
        // The data is the backup's, with the restore logged.
        QCOMPARE(env.column("select Title from tb_Name order by id"),
                 QStringList({"Ann", "Bob", "Cy"}));
        QCOMPARE(env.column("select Title from tb_Name where PrizeID is not null"),
                 QStringList({"Ann"}));
        QCOMPARE(env.column("select Event from tb_DrawLog order by id"),
                 QStringList({QStringLiteral("中奖"), QStringLiteral("恢复数据")}));
        QCOMPARE(env.scalar("select Title from tb_DrawLog where Event = '恢复数据'"),
                 QDir::toNativeSeparators(backup));
        // The draw goes on: the prize's second place, from the restored pool.
        QCOMPARE(testStore().nextPrize(PrizeOrder::Ascending).prize->hadNumValue(), 1);
        QStringList pool = testStore().candidates(true);
        pool.sort();
        QCOMPARE(pool, QStringList({"Bob", "Cy"}));
        const RoundRecord round = testStore().recordRound(prize.toLongLong(), {"Cy"}, 2);
        QVERIFY2(round.result.ok, qPrintable(round.result.error));
        QCOMPARE(round.recorded, QStringList({"Cy"}));
        QVERIFY(!testStore().nextPrize(PrizeOrder::Ascending).prize);
    }

    // A backup made from a file of an older build (no draw log, no groups)
    // is restored and gets what it lacks.
    void anOlderBackupGetsTheExtras() {
        TestEnv env;
        const QString old = env.dir() + "old.dll";
        makeDatabase(old, databaseKey(), true);
        QString kept;
        const StatementResult r = testStore().restoreFrom(old, &kept);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(env.column("select Title from tb_Name"), QStringList({"Intruder"}));
        QVERIFY(testStore().hasNameDetails());
        QCOMPARE(env.column("select Event from tb_DrawLog"),
                 QStringList({QStringLiteral("恢复数据")}));
    }
};

QTEST_GUILESS_MAIN(TestBackup)
#include "test_backup.moc"
