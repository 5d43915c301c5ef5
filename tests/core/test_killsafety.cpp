#include "CoreTestSupport.h"

#include "core/draw/DrawSession.h"
#include "core/names/NameImport.h"
#include "core/names/NumberGenerator.h"
#include "core/store/Connection.h"
#include "core/store/Schema.h"
#include "core/store/Statements.h"
#include "core/store/Store.h"
#include "core/support/ProgramFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>
#include <cstdio>

// The program killed (SIGKILL) at random moments of its three long writes:
// recording a round of 2,000 winners, importing 100,000 names, generating
// 100,000 numbers. Every time the file is whole, no prize has more winners
// than places, nothing is half written, and the next start goes on.
namespace {

constexpr int kRoundSize = 2000;
constexpr int kNames = 100000;
constexpr int kKills = 20;

QString poolName(int i) {
    return QStringLiteral("候选-%1").arg(i, 5, 10, QLatin1Char('0'));
}
QString importName(int i) {
    return QStringLiteral("导入-%1-完").arg(i, 6, 10, QLatin1Char('0'));
}
NumberGenerator::Plan numberPlan() {
    NumberGenerator::Plan plan;
    plan.start = 1;
    plan.end = kNames;
    plan.width = 6;
    plan.prefix = QStringLiteral("号");
    return plan;
}

// Child mode: runs one job on the program folder and ends; says "go" just
// before the job's first write.
int killChild(const QString& job, const QString& folder) {
    setProgramFolder(folder);
    QStringList titles;
    if (job == QLatin1String("import"))
        for (int i = 0; i < kNames; ++i)
            titles << importName(i);
    if (job == QLatin1String("record"))
        for (int i = 0; i < kRoundSize; ++i)
            titles << poolName(i);
    std::printf("go\n");
    std::fflush(stdout);
    if (job == QLatin1String("record")) {
        const QString prize = queryTable(QStringLiteral("select id from tb_Prize"), kDatabaseFile)
                                  .fieldAsString(QStringLiteral("id"));
        return testStore().recordRound(prize.toLongLong(), titles, 1).result.ok ? 0 : 2;
    }
    if (job == QLatin1String("import"))
        return NameImport::importNames(testStore(), titles).complete ? 0 : 2;
    return NumberGenerator::generateNumbers(testStore(), numberPlan()).complete ? 0 : 2;
}

} // namespace

class TestKillSafety : public QObject {
    Q_OBJECT

    // The data file every run of `job` starts from.
    static QByteArray startingFile(const QString& job) {
        TestEnv env;
        if (job == QLatin1String("record")) {
            SqlBatch batch(kDatabaseFile);
            const int insert =
                batch.prepare(QStringLiteral("insert into tb_Name(Title) values(?)"));
            for (int i = 0; i < kRoundSize + 500; ++i)
                batch.exec(insert, {poolName(i)});
            batch.commit();
            env.addPrize(QStringLiteral("一等奖"), kRoundSize, kRoundSize, 1);
        }
        closeDatabaseConnections();
        QFile f(env.dataDir() + "Data.dll");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Starts the child on `env`'s folder; kills it `killAfterMs` after it
    // said "go" (never when negative). The time from "go" to its end.
    static qint64 runChild(const TestEnv& env, const QString& job, int killAfterMs, bool* killed) {
        closeDatabaseConnections();
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--kill-child", job, env.dir()});
        if (!child.waitForStarted() || !child.waitForReadyRead(30000))
            qFatal("the child did not start");
        QElapsedTimer clock;
        clock.start();
        if (killAfterMs >= 0 && !child.waitForFinished(killAfterMs))
            child.kill();
        child.waitForFinished(120000);
        *killed = child.exitStatus() == QProcess::CrashExit;
        if (!*killed && child.exitCode() != 0)
            qFatal("the child failed: %s", child.readAllStandardError().constData());
        return clock.elapsed();
    }

    // What every kill must leave: a whole file, no prize over its places,
    // nothing half written, and a next start that works.
    static void checkAfter(TestEnv& env, const QString& job) {
        closeDatabaseConnections();
        QCOMPARE(env.scalar("PRAGMA integrity_check"), QStringLiteral("ok"));
        QCOMPARE(env.scalar("select count(*) from vb_Prize_HadNum where HadNum > AllNum"),
                 QStringLiteral("0"));
        if (job == QLatin1String("record")) {
            // The whole round or none of it, each win with its log row.
            const QString winners =
                env.scalar("select count(*) from tb_Name where PrizeID is not null");
            QVERIFY2(winners == "0" || winners == QString::number(kRoundSize), qPrintable(winners));
            QCOMPARE(env.scalar("select count(*) from tb_DrawLog"), winners);
        } else {
            // A prefix of the list, every entry complete.
            const QStringList stored = env.column("select Title from tb_Name order by id");
            for (int i = 0; i < stored.size(); ++i) {
                const QString expected = job == QLatin1String("import")
                                             ? importName(i)
                                             : NumberGenerator::entryText(numberPlan(), i + 1);
                if (stored[i] != expected)
                    QFAIL(qPrintable("entry " + QString::number(i) + " is " + stored[i]));
            }
        }
        // The next start opens the file and the draw goes on from it.
        ensureDatabase();
        DrawSession s(testStore());
        const DrawSession::Selection next = s.selectNextPrize();
        QVERIFY(next != DrawSession::Selection::Refused);
    }

private Q_SLOTS:
    void killedAtRandomMomentsLeavesAWholeFile_data() {
        QTest::addColumn<QString>("job");
        QTest::newRow("recording a round of 2,000") << "record";
        QTest::newRow("importing 100,000 names") << "import";
        QTest::newRow("generating 100,000 numbers") << "generate";
    }
    void killedAtRandomMomentsLeavesAWholeFile() {
        QFETCH(QString, job);
        const QByteArray start = startingFile(job);
        QVERIFY(!start.isEmpty());
        auto freshEnv = [&start](TestEnv& env) {
            closeDatabaseConnections();
            QFile f(env.dataDir() + "Data.dll");
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(start);
        };
        // One run to its end gives the span the kills are spread over.
        qint64 span = 0;
        {
            TestEnv env;
            freshEnv(env);
            bool killed = false;
            span = runChild(env, job, -1, &killed);
            QVERIFY(!killed);
            checkAfter(env, job);
        }
        QRandomGenerator random(20261212); // the same moments every run
        int killedCount = 0;
        for (int i = 0; i < kKills; ++i) {
            TestEnv env;
            freshEnv(env);
            bool killed = false;
            runChild(env, job, int(random.bounded(qint64(span) + 1)), &killed);
            killedCount += killed ? 1 : 0;
            checkAfter(env, job);
            if (QTest::currentTestFailed())
                return;
        }
        qInfo("%s: %lld ms to the end, %d of %d runs killed", qPrintable(job), span, killedCount,
              kKills);
        // Nearly every kill lands while the job runs.
        QVERIFY2(killedCount >= kKills / 2, qPrintable(QString::number(killedCount)));
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 4 && qstrcmp(argv[1], "--kill-child") == 0)
        return killChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestKillSafety test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_killsafety.moc"
