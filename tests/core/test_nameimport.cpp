// The import's rules (lines, trimming, blanks, duplicates) and how its runs
// store: in durable pieces, with nothing held between them, surviving a kill.
#include "CoreTestSupport.h"

#include "core/names/NameImport.h"
#include "core/names/NumberGenerator.h"
#include "core/store/Connection.h"
#include "core/store/Schema.h"
#include "core/store/Statements.h"
#include "core/support/ProgramFolder.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <cstdio>

Q_DECLARE_METATYPE(NameCounts)

// How QCOMPARE prints counters.
char* toString(const NameCounts& c) {
    return qstrdup(QStringLiteral("stored %1, duplicates %2, empty %3, excluded %4")
                       .arg(c.stored)
                       .arg(c.duplicates)
                       .arg(c.empty)
                       .arg(c.excluded)
                       .toUtf8()
                       .constData());
}

namespace {

QStringList titles(TestEnv& env) {
    return env.column("select Title from tb_Name order by id");
}

// The lines the killed child imports, all distinct.
QString childName(int i) {
    return QStringLiteral("参选人-%1-完").arg(i, 7, 10, QLatin1Char('0'));
}
constexpr int kChildLines = 600000;

// Child mode: imports many names into the program folder `folder` and
// reports the stored count at every pause, until it is killed.
int importChild(const QString& folder) {
    setProgramFolder(folder);
    QStringList lines;
    lines.reserve(kChildLines);
    for (int i = 0; i < kChildLines; ++i)
        lines << childName(i);
    NameImport::importNames(testStore(), lines, [](const RunProgress& p) {
        std::printf("stored %lld\n", static_cast<long long>(p.counts.stored));
        std::fflush(stdout);
    });
    return 0;
}

} // namespace

class TestNameImport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void linesAsTheTextAreaShowsThem_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("one line") << "Ann" << QStringList{"Ann"};
        QTest::newRow("final break is no line") << "Ann\nBob\n" << QStringList{"Ann", "Bob"};
        QTest::newRow("empty line before the final break") << "Ann\n\n" << QStringList{"Ann", ""};
        QTest::newRow("only a break") << "\n" << QStringList{""};
        QTest::newRow("CR LF and CR") << "Ann\r\nBob\rCy\r\n" << QStringList{"Ann", "Bob", "Cy"};
        QTest::newRow("Unicode separators")
            << QString::fromUtf16(u"Ann\u2029Bob\u2028Cy") << QStringList{"Ann", "Bob", "Cy"};
        QTest::newRow("blanks are kept") << " \t \n  Ann " << QStringList{" \t ", "  Ann "};
    }
    void linesAsTheTextAreaShowsThem() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(NameImport::splitLines(text), lines);
        QCOMPARE(NameImport::countLines(text), lines.size());
    }

    void importRules_data() {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<NameCounts>("counts");
        QTest::addColumn<QStringList>("stored"); // new entries, in order
        auto counts = [](qint64 stored, qint64 duplicates, qint64 empty) {
            NameCounts c;
            c.stored = stored;
            c.duplicates = duplicates;
            c.empty = empty;
            return c;
        };
        auto junk = [](NameCounts c, qint64 lines) {
            c.junk = lines;
            return c;
        };
        QTest::newRow("final line break") << QStringList{} << "Ann\nBob\n"
                                          << counts(2, 0, 0) << QStringList{"Ann", "Bob"};
        QTest::newRow("blank and tab-only lines") << QStringList{} << "Ann\n\n   \n\t\t\n\r\nBob"
                                                  << counts(2, 0, 4) << QStringList{"Ann", "Bob"};
        QTest::newRow("outer blanks trimmed, inner and wide ones kept")
            << QStringList{}
            << QString::fromUtf16(u"  Ann  \n王  五\n\u3000Cy\u3000\n\x01\tDan\x1f\n\u00a0Eve")
            << counts(5, 0, 0)
            << QStringList{"Ann", QString::fromUtf16(u"王  五"),
                           QString::fromUtf16(u"\u3000Cy\u3000"), "Dan",
                           QString::fromUtf16(u"\u00a0Eve")};
        QTest::newRow("control characters inside a line: junk, counted")
            << QStringList{}
            << QStringLiteral("Ann\nA") + QChar(0) +
                   QStringLiteral("B\nx\x07y\n\x01"
                                  "Bob\x02")
            << junk(counts(2, 0, 0), 2) << QStringList{"Ann", "Bob"};
        QTest::newRow("the same name twice in one paste")
            << QStringList{} << "Ann\nBob\n Ann" << counts(2, 1, 0) << QStringList{"Ann", "Bob"};
        QTest::newRow("Tom vs tom")
            << QStringList{} << "Tom\ntom\nTOM" << counts(1, 2, 0) << QStringList{"Tom"};
        QTest::newRow("existing entry in another case")
            << QStringList{"Tom"} << "tom\nAnn" << counts(1, 1, 0) << QStringList{"Ann"};
        QTest::newRow("only ASCII letters fold")
            << QStringList{} << QString::fromUtf16(u"Ärger\närger\nÄRGER") << counts(2, 1, 0)
            << QStringList{QString::fromUtf16(u"Ärger"), QString::fromUtf16(u"ärger")};
        QTest::newRow("quotes stored intact")
            << QStringList{"it's"} << "O'Brien\nIT'S\n'); delete from tb_Name; --"
            << counts(2, 1, 0) << QStringList{"O'Brien", "'); delete from tb_Name; --"};
        QTest::newRow("empty area") << QStringList{} << "" << counts(0, 0, 0) << QStringList{};
    }
    void importRules() {
        QFETCH(QStringList, existing);
        QFETCH(QString, pasted);
        QFETCH(NameCounts, counts);
        QFETCH(QStringList, stored);
        TestEnv env;
        env.addNames(existing);
        const RunResult r = NameImport::importNames(testStore(), NameImport::splitLines(pasted));
        QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
        QVERIFY(r.complete);
        QCOMPARE(r.counts, counts);
        QCOMPARE(titles(env), existing + stored);
        QVERIFY(r.statementErrors.isEmpty());
    }

    void sameListTwiceIsAllDuplicates() {
        TestEnv env;
        const QStringList lines{"Ann", "", "Bob", "Cy"};
        QCOMPARE(NameImport::importNames(testStore(), lines).counts.stored, 3);
        const RunResult again = NameImport::importNames(testStore(), lines);
        QCOMPARE(again.counts.stored, 0);
        QCOMPARE(again.counts.duplicates, 3);
        QCOMPARE(again.counts.empty, 1);
        QCOMPARE(titles(env), (QStringList{"Ann", "Bob", "Cy"}));
    }

    // The duplicate test and the insert keep their statement lines; the text
    // is bound instead of quoted in.
    void statementTexts() {
        TestEnv env;
        QStringList sent;
        setStatementObserver([&](const QString& sql) { sent << sql; });
        NameImport::importNames(testStore(), {"Ann"});
        setStatementObserver(nullptr);
        QVERIFY(sent.contains(" select Title\r\n from tb_Name\r\n where Lower(Title) = ?\r\n"));
        QVERIFY(sent.contains(" insert into tb_Name(Title) \r\n values(?)\r\n"));
    }

    // Between two pieces everything so far is committed and nothing is held:
    // the program's own connection sees the stored entries and can write, and
    // what it writes is seen by the duplicate test of the lines after it.
    void piecesAreCommittedBeforeEachPause() {
        TestEnv env;
        QStringList lines;
        for (int i = 0; i < 50000; ++i)
            lines << QStringLiteral("N%1").arg(i);
        lines << "OUTSIDER";
        int pauses = 0;
        bool consistent = true;
        bool written = true;
        const RunResult r = NameImport::importNames(testStore(), lines, [&](const RunProgress& p) {
            if (pauses++ == 0)
                written =
                    execSql("insert into tb_Name(Title) values('Outsider')", kDatabaseFile).ok;
            const qint64 seen =
                queryTable("select count(*) from tb_Name where Title like 'N%'", kDatabaseFile)
                    .fieldAsInteger();
            consistent = consistent && seen == p.counts.stored && p.done <= p.total;
        });
        QVERIFY(pauses > 0);
        QVERIFY(written);
        QVERIFY(consistent);
        QCOMPARE(r.counts.stored, 50000);
        QCOMPARE(r.counts.duplicates, 1);
        QCOMPARE(r.done, lines.size());
    }

    // A failed insert is counted nowhere and the run goes on; when the engine
    // drops the whole open piece, the run stops and its counters go back to
    // what the database holds.
    void failedInserts() {
        TestEnv env;
        env.exec("create trigger refuse before insert on tb_Name when new.Title = 'bad' "
                 "begin select raise(abort, 'refused'); end");
        RunResult r = NameImport::importNames(testStore(), {"a", "bad", "b"});
        QCOMPARE(r.counts.stored, 2);
        QCOMPARE(r.counts.duplicates + r.counts.empty, 0);
        QVERIFY(r.complete);
        QCOMPARE(r.statementErrors.size(), 1);
        QVERIFY(r.statementErrors.first().contains("refused"));

        env.exec("create trigger drop_all before insert on tb_Name when new.Title = 'worse' "
                 "begin select raise(rollback, 'dropped'); end");
        r = NameImport::importNames(testStore(), {"c", "d", "worse", "e"});
        QVERIFY(!r.complete);
        QCOMPARE(r.counts, NameCounts{});
        QCOMPARE(titles(env), (QStringList{"a", "b"}));
    }

    // A stop asked for during a run ends it at the next item: what is stored
    // stays, the counters say exactly that, and the run says it was stopped.
    void aStopEndsTheRunKeepingWhatIsStored_data() {
        QTest::addColumn<bool>("generator");
        QTest::newRow("import") << false;
        QTest::newRow("number generator") << true;
    }
    void aStopEndsTheRunKeepingWhatIsStored() {
        QFETCH(bool, generator);
        TestEnv env;
        constexpr int kItems = 60000;
        bool stopAsked = false;
        qint64 storedAtStop = -1;
        const RunPause pause = [&](const RunProgress& p) {
            if (!stopAsked) {
                stopAsked = true;
                storedAtStop = p.counts.stored;
            }
        };
        const RunStop stop = [&] { return stopAsked; };
        RunResult r;
        if (generator) {
            NumberGenerator::Plan plan;
            plan.start = 1;
            plan.end = kItems;
            plan.width = 5;
            r = NumberGenerator::generateNumbers(testStore(), plan, pause, stop);
        } else {
            QStringList lines;
            for (int i = 0; i < kItems; ++i)
                lines << QStringLiteral("N%1").arg(i);
            r = NameImport::importNames(testStore(), lines, pause, stop);
        }
        QVERIFY(stopAsked);
        QVERIFY(r.stopped);
        QVERIFY(!r.complete);
        QVERIFY(r.error.isEmpty());
        QCOMPARE(r.counts.stored, storedAtStop); // stopped right after the pause
        QVERIFY(r.counts.stored > 0 && r.counts.stored < kItems);
        QCOMPARE(r.done, r.counts.stored);
        QCOMPARE(env.scalar("select count(*) from tb_Name").toLongLong(), r.counts.stored);
    }

    // A stop that is never asked for changes nothing; nor does one asked for
    // after the last item.
    void aRunThatIsNotStoppedCompletes() {
        TestEnv env;
        int asked = 0;
        const RunResult r = NameImport::importNames(testStore(), {"a", "b", "c"}, {}, [&] {
            ++asked;
            return false;
        });
        QVERIFY(r.complete);
        QVERIFY(!r.stopped);
        QCOMPARE(asked, 2); // after every item but the last
        QCOMPARE(r.counts.stored, 3);
    }

    // Another writer holding the database: the run stores nothing and says why.
    void lockedDatabase() {
        TestEnv env;
        SqlBatch other(kDatabaseFile);
        QVERIFY(other.exec(other.prepare("insert into tb_Name(Title) values('held')"), {}));
        const RunResult r = NameImport::importNames(testStore(), {"Ann"});
        QVERIFY(r.error.contains("locked"));
        QCOMPARE(r.counts, NameCounts{});
        other.commit();
        QCOMPARE(titles(env), QStringList{"held"});
    }

    // A child importing many names is killed half way: the database is whole,
    // holds a prefix of the list with every name complete, and at least what
    // the child had reported as stored.
    void killDuringImport() {
        TestEnv env;
        closeDatabaseConnections();
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--import-child", env.dir()});
        QVERIFY(child.waitForStarted());
        qint64 reported = 0;
        while (reported < 20000) {
            if (!child.canReadLine() && !child.waitForReadyRead(60000))
                QFAIL("the child stopped reporting");
            const QByteArray line = child.readLine().trimmed();
            if (line.startsWith("stored "))
                reported = line.mid(7).toLongLong();
        }
        child.kill();
        QVERIFY(child.waitForFinished());
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        closeDatabaseConnections();
        QCOMPARE(env.scalar("PRAGMA integrity_check"), QString("ok"));
        const QStringList stored = titles(env);
        QVERIFY2(stored.size() >= reported, qPrintable(QString::number(stored.size())));
        QVERIFY(stored.size() < kChildLines);
        for (int i = 0; i < stored.size(); ++i)
            if (stored[i] != childName(i))
                QFAIL(qPrintable("entry " + QString::number(i) + " is " + stored[i]));
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--import-child") == 0)
        return importChild(QString::fromLocal8Bit(argv[2]));
    TestNameImport test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_nameimport.moc"
