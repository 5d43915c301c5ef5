/*
 * Tests the SQLite storage layer: the encrypted database file, the winner-counting view, error
 * texts, prize moves in transactions, QueryResult reading, journal settings, and how missing,
 * empty, foreign or undecryptable files are handled. Two helpers open the file with their own
 * sqlite3 connection and key, apart from the program's connections, so they see what is really on
 * disk. StatementLog hooks the statement observer to record each SQL text sent, so tests can
 * compare exact statements and their order. Tests call closeDatabaseConnections before touching
 * the file directly.
 */
#include "CoreTestSupport.h"

#include "core/store/Connection.h"
#include "core/store/Schema.h"
#include "core/store/Statements.h"
#include "core/store/Store.h"
#include "core/support/AppError.h"
#include "core/support/ProgramFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace {

// Statements sent to the engine while an instance lives.
struct StatementLog {
    // Statements are appended in the order they are sent to the engine.
    QStringList sql;
    StatementLog() {
        // The observer captures this, and the destructor clears the observer instead of restoring
        // an earlier one, so only one log should be alive at a time.
        setStatementObserver([this](const QString& s) { sql << s; });
    }
    ~StatementLog() { setStatementObserver(nullptr); }
};

// Returns the message of an AppError thrown by fn. Other exception types pass through, and "<no
// error>" marks a normal return.
QString errorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const AppError& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Opens a file with a fresh connection of our own and the given key.
QStringList schemaObjects(const QString& path, const QByteArray& key, QString* error) {
    // Return codes of open and key are not checked here; any failure shows up at prepare, whose
    // message is put into error.
    sqlite3* db = nullptr;
    QStringList names;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_key(db, key.constData(), int(key.size()));
    sqlite3_stmt* st = nullptr;
    // sqlite_master lists every table, view, index and trigger, formatted as "type:name" to match
    // the contains checks.
    if (sqlite3_prepare_v2(db, "select type || ':' || name from sqlite_master order by name", -1,
                           &st, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        while (sqlite3_step(st) == SQLITE_ROW)
            names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    // Finalize and close run on every path; finalizing a null statement does nothing in SQLite.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return names;
}

// The first column of the first row, read with a fresh connection of our own
// (the delivered key); an error text when the statement fails.
QString rawScalar(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_key(db, "vor&bex", 7);
    sqlite3_stmt* st = nullptr;
    QString value;
    // Prepare failures and statements that return no row both produce an "error: " text, so an
    // error is never taken for a value.
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK)
        value = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    else if (sqlite3_step(st) == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    else
        value = QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return value;
}

} // namespace

class TestSqliteHelper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createdDatabaseIsEncryptedAndOpensWithTheKey() {
        TestEnv env;
        // The program's connections are closed so the file is read as it lies on disk.
        closeDatabaseConnections();
        const QString path = env.dataDir() + "Data.dll";
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // A plain SQLite file starts with the "SQLite format 3" header, so its absence shows the
        // content is encrypted.
        QVERIFY(!f.read(16).startsWith("SQLite format 3"));
        f.close();

        QString error;
        QStringList objects = schemaObjects(path, "vor&bex", &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(objects.contains("table:tb_Prize"));
        QVERIFY(objects.contains("table:tb_Name"));
        QVERIFY(objects.contains("view:vb_Prize_HadNum"));

        // With a wrong key the very first read of sqlite_master fails with this engine message.
        objects = schemaObjects(path, "wrong", &error);
        QCOMPARE(error, QStringLiteral("file is encrypted or is not a database"));
    }

    void viewCountsWinnersAndNeverGivesNull() {
        TestEnv env;
        const QString p1 = env.addPrize("一等奖", 2, 1, 1);
        const QString p2 = env.addPrize("二等奖", 3, 1, 2);
        env.addNames({"张三", "李四", "王五"});
        env.exec("update tb_Name set PrizeID = " + p1 + " where Title <> '王五'");
        // Ordered by Sort: the first prize has two winners, and the second prize, with none, shows
        // 0 rather than NULL.
        QCOMPARE(env.column("select HadNum from vb_Prize_HadNum order by Sort"),
                 QStringList({"2", "0"}));
        // Leading blanks and CRLF in the statement are accepted. The view's columns are those of
        // tb_Prize plus HadNum.
        QueryResult r = queryTable(" select * \r\n from vb_Prize_HadNum \r\n", kDatabaseFile);
        QStringList columns = r.columnNames();
        columns.sort();
        QCOMPARE(columns, QStringList({"AllNum", "HadNum", "PerNum", "PicName", "PrizeTitle",
                                       "Sort", "Title", "id"}));
        Q_UNUSED(p2);
    }

    void wrongKeyGivesAClearErrorWithoutTheKey() {
        TestEnv env;
        setDatabaseKey("not-the-key");
        const QString sql = "select * from tb_Name";
        // queryTable throws an AppError whose message joins a fixed lead-in, the code text, the
        // quoted SQL and the engine message with \r, and contains neither key.
        const QString text = errorOf([&] { queryTable(sql, kDatabaseFile); });
        QCOMPARE(text,
                 QStringLiteral(
                     "Error executing SQL.\rError [26]: File opened that is not a "
                     "database file.\r\"select * from tb_Name\": file is encrypted or is not a "
                     "database"));
        QVERIFY(!text.contains("vor&bex") && !text.contains("not-the-key"));
        // execSql reports the same kind of error as its result.
        const StatementResult failed = execSql("delete from tb_Name", kDatabaseFile);
        QVERIFY(!failed.ok);
        QVERIFY(failed.error.startsWith("Error executing SQL"));
        // With the right key again everything works.
        setDatabaseKey("vor&bex");
        QCOMPARE(queryTable(sql, kDatabaseFile).rowCount(), 0);
    }

    void execSqlReportsTheStatementError() {
        TestEnv env;
        const QString sql = " delete from tb_Nothing \r\n";
        const StatementResult r = execSql(sql, kDatabaseFile);
        QVERIFY(!r.ok);
        // The statement is quoted exactly as given, with its blanks and CRLF.
        QCOMPARE(r.error, QStringLiteral("Error executing SQL.\rError [1]: SQL error or missing "
                                         "database.\r\" delete from tb_Nothing \r\n\": no such "
                                         "table: tb_Nothing"));
    }

    void execSqlRunsOnlyTheFirstStatement() {
        TestEnv env;
        // Only the insert runs and the delete after the semicolon is ignored, so row 'a' remains.
        // The result converts to bool for QVERIFY.
        QVERIFY(
            execSql("insert into tb_Name(Title) values('a'); delete from tb_Name", kDatabaseFile));
        QCOMPARE(env.column("select Title from tb_Name"), QStringList({"a"}));
    }

    void errorCodeTexts_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << "Successful result";
        QTest::newRow("1") << 1 << "SQL error or missing database";
        QTest::newRow("5") << 5 << "The database file is locked";
        QTest::newRow("19") << 19 << "Abort due to contraint violation";
        QTest::newRow("26") << 26 << "File opened that is not a database file";
        QTest::newRow("100") << 100 << "sqlite3_step() has another row ready";
        QTest::newRow("101") << 101 << "sqlite3_step() has finished executing";
        QTest::newRow("27") << 27 << "Unknown SQLite Error Code \"27\"";
        QTest::newRow("-1") << -1 << "Unknown SQLite Error Code \"-1\"";
    }
    void errorCodeTexts() {
        QFETCH(int, code);
        QFETCH(QString, text);
        // sqliteCodeText maps known codes to fixed texts and quotes the number of any unknown
        // code, negative codes included.
        QCOMPARE(sqliteCodeText(code), text);
    }

    void openFailureNamesThePath() {
        TestEnv env;
        // The program folder points at a folder that does not exist, so opening the database must
        // fail.
        setProgramFolder(env.dir() + "missing-folder/");
        const QString path = env.dir() + "missing-folder/Data/Data.dll";
        // Both entry points throw, and the message names the full database path.
        QCOMPARE(errorOf([] { queryTable("select 1", kDatabaseFile); }),
                 "Failed to open database \"" + path + "\" : unable to open database file");
        // execSql does not catch opening errors either.
        QCOMPARE(errorOf([] { execSql("select 1", kDatabaseFile); }),
                 "Failed to open database \"" + path + "\" : unable to open database file");
    }

    void nameExistsFoldsOnlyAsciiLetters_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("line3");
        // nameExists folds the value with ASCII-only lower-casing and compares it with SQLite's
        // Lower(Title), which folds only ASCII letters by default. So a full-width A does not
        // match its lower-case form, and a quote is doubled inside the literal.
        QTest::newRow("ascii folded") << "ABC"
                                      << "abc" << true << " where Lower(Title) = 'abc'";
        QTest::newRow("value folded") << "abc"
                                      << "AbC" << true << " where Lower(Title) = 'abc'";
        QTest::newRow("full-width not folded")
            << QString(QChar(0xFF21)) << QString(QChar(0xFF41)) << false
            << " where Lower(Title) = '" + QString(QChar(0xFF41)) + "'";
        QTest::newRow("quote doubled") << "it's"
                                       << "IT'S" << true << " where Lower(Title) = 'it''s'";
    }
    void nameExistsFoldsOnlyAsciiLetters() {
        QFETCH(QString, stored);
        QFETCH(QString, value);
        QFETCH(bool, found);
        QFETCH(QString, line3);
        TestEnv env;
        env.addNames({stored});
        StatementLog log;
        QCOMPARE(testStore().nameExists(value), found);
        // The single statement is compared to the exact text, three CRLF-ended lines with a
        // leading blank.
        QCOMPARE(log.sql, QStringList({" select Title\r\n from tb_Name\r\n" + line3 + "\r\n"}));
    }

    void movePrizeUp_data() {
        QTest::addColumn<QList<int>>("sorts");
        QTest::addColumn<int>("moved"); // index into sorts
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<bool>("runs");
        // A prize already at Sort 1 cannot move up. No SQL is sent, and the call still reports ok.
        QTest::newRow("first stays") << QList<int>{1, 2, 3} << 0 << QList<int>{1, 2, 3} << false;
        QTest::newRow("second swaps") << QList<int>{1, 2, 3} << 1 << QList<int>{2, 1, 3} << true;
        // Moving Sort 3 from [1, 3]: the first update looks for Sort 2 and finds no row, and the
        // second sets the prize to 3-1, giving [1, 2].
        QTest::newRow("across a gap") << QList<int>{1, 3} << 1 << QList<int>{1, 2} << true;
    }
    void movePrizeUp() {
        QFETCH(QList<int>, sorts);
        QFETCH(int, moved);
        QFETCH(QList<int>, after);
        QFETCH(bool, runs);
        TestEnv env;
        QStringList ids;
        for (int s : sorts)
            ids << env.addPrize("P" + QString::number(s), 1, 1, s);
        StatementLog log;
        QVERIFY(testStore().movePrizeUp(ids[moved].toLongLong(), sorts[moved]).ok);
        if (runs) {
            // Both statements in one transaction: never two prizes on one place.
            const QString s = QString::number(sorts[moved]);
            // The prize one place above is moved down to s first, then the moved prize is set to
            // s-1. Both run between BEGIN IMMEDIATE and COMMIT.
            QCOMPARE(log.sql, QStringList({"BEGIN IMMEDIATE",
                                           " update tb_Prize\r\n set    Sort=" + s +
                                               "\r\n where  Sort=" + s + "-1\r\n",
                                           " update tb_Prize\r\n set    Sort=" + s +
                                               "-1\r\n where id =" + ids[moved] + "\r\n",
                                           "COMMIT"}));
        } else {
            QVERIFY(log.sql.isEmpty());
        }
        QStringList expected;
        for (int s : after)
            expected << QString::number(s);
        // Ordered by id, so the list follows insertion order and matches after.
        QCOMPARE(env.column("select Sort from tb_Prize order by id"), expected);
    }

    // The end of the list is read inside the move's own transaction: the
    // whole move, test and swap, is one unit.
    void movePrizeDown() {
        TestEnv env;
        const QString a = env.addPrize("A", 1, 1, 1);
        const QString b = env.addPrize("B", 1, 1, 2);
        StatementLog log;
        // max(Sort) is 2, equal to B's place, so the move stops with ROLLBACK and still reports
        // ok.
        QVERIFY(testStore().movePrizeDown(b.toLongLong(), 2).ok); // already last
        QCOMPARE(log.sql,
                 QStringList({"BEGIN IMMEDIATE", "select max(Sort)  from tb_Prize", "ROLLBACK"}));
        log.sql.clear();
        // The prize at 1+1 moves to 1 and A moves to 1+1, so B now comes before A.
        QVERIFY(testStore().movePrizeDown(a.toLongLong(), 1).ok);
        QCOMPARE(log.sql,
                 QStringList({"BEGIN IMMEDIATE", "select max(Sort)  from tb_Prize",
                              " update tb_Prize\r\n set    Sort=1\r\n where  Sort=1+1\r\n",
                              " update tb_Prize\r\n set    Sort=1+1\r\n where id =" + a + "\r\n",
                              "COMMIT"}));
        QCOMPARE(env.column("select Title from tb_Prize order by Sort"), QStringList({"B", "A"}));
    }

    // A move whose second statement fails leaves both prizes where they were.
    void aMoveThatFailsHalfWayChangesNothing() {
        TestEnv env;
        const QString a = env.addPrize("A", 1, 1, 1);
        env.addPrize("B", 1, 1, 2);
        // The trigger aborts any update that sets Sort to 1. The move's first update would put B
        // at 1, so it is refused, the transaction rolls back, and the places stay 1 and 2.
        env.exec("create trigger no_move before update of Sort on tb_Prize when new.Sort = 1 "
                 "begin select raise(abort, 'refused'); end");
        const StatementResult r = testStore().movePrizeDown(a.toLongLong(), 1);
        QVERIFY(!r.ok);
        QVERIFY(r.error.contains("refused"));
        QCOMPARE(env.column("select Sort from tb_Prize order by id"), QStringList({"1", "2"}));
    }

    void aNewPrizeGoesToTheEndOfTheList() {
        TestEnv env;
        // A prize added without an explicit place takes max(Sort)+1, or 1 when the table is empty:
        // A gets 1, B is put directly at 7, and C gets 8.
        QVERIFY(testStore().addPrize({"A", 1, 1, QString(), QString()}).ok);
        env.addPrize("B", 1, 1, 7);
        QVERIFY(testStore().addPrize({"C", 1, 1, QString(), QString()}).ok);
        QCOMPARE(env.column("select Sort from tb_Prize order by id"), QStringList({"1", "7", "8"}));
    }

    void queryResultReads() {
        TestEnv env;
        env.addNames({"x"});
        // A result with no rows is at its end at once, and reading a field throws a message of its
        // own.
        QueryResult empty = queryTable("select Title from tb_Name where 0", kDatabaseFile);
        QCOMPARE(empty.rowCount(), 0);
        QVERIFY(empty.atEnd());
        QCOMPARE(errorOf([&] { empty.fieldAsString("Title"); }),
                 QStringLiteral("Field Title Not found. Empty dataset"));

        QueryResult r =
            queryTable("select Title, PrizeID, 2.5 as R, id as Sort from tb_Name", kDatabaseFile);
        QCOMPARE(r.rowCount(), 1);
        // Field names match regardless of case, and an alias ("id as Sort") is found by its alias.
        QCOMPARE(r.fieldAsString("title"), QStringLiteral("x"));
        QCOMPARE(r.fieldAsString("PrizeID"), QString()); // NULL reads as empty text
        // A real value reads back as its decimal text.
        QCOMPARE(r.fieldAsString("R"), QStringLiteral("2.5"));
        QCOMPARE(r.fieldAsString("sort"), QStringLiteral("1"));
        QCOMPARE(errorOf([&] { r.fieldAsString("Nope"); }),
                 QStringLiteral("Field not found in dataset: Nope"));
        // This fieldAsInteger call on the row throws the given message.
        QCOMPARE(errorOf([&] { r.fieldAsInteger(); }),
                 QStringLiteral("Not an integer or numeric field"));
        r.next();
        QVERIFY(r.atEnd());
        // next() past the end does nothing, and reading then throws the end-of-file message.
        r.next(); // nothing happens past the end
        QCOMPARE(errorOf([&] { r.fieldAsString("Title"); }),
                 QStringLiteral("Table is at End of File"));
    }

    void chineseTextRoundTrips() {
        TestEnv env;
        const QString t = QStringLiteral("张三·李四 O'Neil ü");
        // The quote inside the literal is doubled; multi-byte text and the blanks and CRLF around
        // the statement all pass through.
        QVERIFY(execSql(" insert into tb_Name(Title) \r\n values(" +
                            QStringLiteral("'张三·李四 O''Neil ü'") + ")\r\n",
                        kDatabaseFile));
        QCOMPARE(env.column("select Title from tb_Name"), QStringList({t}));
    }

    void foreignDatabaseWithOnlyTheSchemaWorks() {
        TestEnv env;
        closeDatabaseConnections();
        const QString path = env.dataDir() + "Data.dll";
        // The file is removed so the raw connection below creates it from scratch with only the
        // schema.
        QFile::remove(path);
        // As another client would make it: just the tables and the view.
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_key(db, "vor&bex", 7);
        // sqlite3_exec runs all three statements in the string, unlike execSql.
        QCOMPARE(sqlite3_exec(db,
                              "create table tb_Prize(id integer primary key, Title, AllNum, "
                              "PerNum, PrizeTitle, PicName, Sort integer);"
                              "create table tb_Name(id integer primary key, Title, PicName, "
                              "PrizeID);"
                              "create view vb_Prize_HadNum as select p.*, (select count(*) from "
                              "tb_Name n where n.PrizeID = p.id) as HadNum from tb_Prize p;",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        ensureDatabase(); // leaves an existing file alone
        env.addPrize("A", 2, 1, 1);
        env.addNames({"n1"});
        // The schema-only file works: the name is found through the case-folding match, and the
        // view gives 0 winners.
        QVERIFY(testStore().nameExists("N1"));
        QCOMPARE(env.scalar("select HadNum from vb_Prize_HadNum"), QStringLiteral("0"));
    }

    // Every committed write lands in Data.dll itself, with full sync: a copy of
    // that file alone (as operators back it up) holds the whole draw at any moment.
    void aCopyOfTheDataFileAloneHoldsEveryCommittedWrite_data() {
        QTest::addColumn<bool>("fromWriteAheadFile");
        QTest::newRow("new file") << false;
        QTest::newRow("file left in write-ahead mode") << true;
    }
    void aCopyOfTheDataFileAloneHoldsEveryCommittedWrite() {
        QFETCH(bool, fromWriteAheadFile);
        TestEnv env;
        const QString path = env.dataDir() + "Data.dll";
        if (fromWriteAheadFile) {
            closeDatabaseConnections();
            // The file is switched to write-ahead mode with a separate connection. That mode stays
            // recorded in the file, so the program must switch it back itself.
            QCOMPARE(rawScalar(path, "pragma journal_mode=wal"), QStringLiteral("wal"));
        }
        const QString id = env.addPrize("一等奖", 3, 3, 1);
        env.addNames({"张三", "李四", "王五"});
        env.exec("update tb_Name set PrizeID = " + id + " where Title <> '王五'");
        // Journal mode truncate and synchronous 2 (FULL) keep every committed write in Data.dll
        // itself.
        QCOMPARE(env.scalar("pragma journal_mode"), QStringLiteral("truncate"));
        QCOMPARE(env.scalar("pragma synchronous"), QStringLiteral("2"));

        // The program keeps its connection open while the copy is taken.
        QTemporaryDir elsewhere;
        const QString copy = elsewhere.filePath("Data.dll");
        // The copy is taken while the program's connection is still open, and on its own it holds
        // all three names and the winner count of 2.
        QVERIFY(QFile::copy(path, copy));
        QCOMPARE(rawScalar(copy, "select count(*) from tb_Name"), QStringLiteral("3"));
        QCOMPARE(rawScalar(copy, "select HadNum from vb_Prize_HadNum"), QStringLiteral("2"));
        // No -wal file may remain beside the data file.
        QVERIFY(!QFileInfo::exists(path + "-wal"));
    }

    void aFileLeftWithoutAnyTableGetsTheSchemaAtTheNextStart() {
        TestEnv env;
        const QString path = env.dataDir() + "Data.dll";
        closeDatabaseConnections();
        QFile::remove(path);
        // execSql creates an empty database file on open, then fails because it has no tables.
        QVERIFY(!execSql("delete from tb_Name", kDatabaseFile)); // fails: no tables
        closeDatabaseConnections();
        // At the next start ensureDatabase writes the schema into the existing empty file.
        ensureDatabase();
        QCOMPARE(env.scalar("select count(*) from sqlite_master where name in "
                            "('tb_Prize', 'tb_Name', 'vb_Prize_HadNum')"),
                 QStringLiteral("3"));
        // Also when another client left a database file that holds no table.
        closeDatabaseConnections();
        QFile::remove(path);
        // Creating and dropping a table leaves a non-empty file with no tables, as another client
        // might; the size check confirms the file is not empty.
        rawScalar(path, "create table t(x)");
        rawScalar(path, "drop table t");
        QVERIFY(QFileInfo(path).size() > 0);
        ensureDatabase();
        QCOMPARE(env.scalar("select count(*) from sqlite_master where name in "
                            "('tb_Prize', 'tb_Name', 'vb_Prize_HadNum')"),
                 QStringLiteral("3"));
    }

    void aFileThatCannotBeReadIsNeverOverwritten() {
        TestEnv env;
        env.addNames({"keep"});
        closeDatabaseConnections();
        setDatabaseKey("another key");
        // Told at once, and the file left as it is.
        QVERIFY(errorOf([] { ensureDatabase(); }).contains("它不是用本程序的密钥加密的数据库"));
        setDatabaseKey(QByteArray());
        // The stored row is still there, so the file was neither replaced nor emptied.
        QCOMPARE(env.column("select Title from tb_Name"), QStringList({"keep"}));
    }

    void replacedFileIsReopened() {
        TestEnv env;
        env.addNames({"old"});
        const QString path = env.dataDir() + "Data.dll";
        QVERIFY(QFile::rename(path, path + ".bak"));
        // The rollback journal is removed too, so no stale journal lies beside the new file.
        QFile::remove(path + "-journal");
        // ensureDatabase notices the replaced file and reopens, giving an empty database in its
        // place.
        ensureDatabase(); // a new, empty database in its place
        QCOMPARE(env.column("select Title from tb_Name"), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestSqliteHelper)
#include "test_database.moc"
