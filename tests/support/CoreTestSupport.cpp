/*
 * Sets up a throw-away program folder per test and gives helpers that read and write its database
 * through the program's own statement functions. Raw sqlite3 connections act as a second program
 * on the same file. TestEnv points the program at its temporary folder, drops any open connections
 * and creates the database; its destructor clears the statement observer and drops connections
 * again, so the next test starts from nothing. OtherProgram and WriteLockHolder open the file
 * directly with the current key, and WriteLockHolder holds a write transaction from its own
 * thread.
 */
#include "CoreTestSupport.h"

#include "core/store/Connection.h"
#include "core/store/Schema.h"
#include "core/store/SqlText.h"
#include "core/store/Statements.h"
#include "core/store/Store.h"
#include "core/support/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <chrono>
#include <future>
#include <sqlite3.h>

// One Store for the whole test program, built on first use; it follows each TestEnv because the
// program folder is set globally.
Store& testStore() {
    static Store store;
    return store;
}

TestEnv::TestEnv() {
    setProgramFolder(m_dir.path() + '/');
    setDatabaseKey(QByteArray());
    // Connections are closed before ensureDatabase, so the database is created in this test's
    // folder and no connection to an earlier folder is reused.
    closeDatabaseConnections();
    QDir().mkpath(dataDir());
    ensureDatabase();
}

TestEnv::~TestEnv() {
    setStatementObserver(nullptr);
    closeDatabaseConnections();
}

QString TestEnv::dir() const {
    return m_dir.path() + '/';
}
QString TestEnv::dataDir() const {
    return dir() + "Data/";
}
QString TestEnv::configPath() const {
    return dataDir() + "Config.ini";
}

void TestEnv::exec(const QString& sql) {
    const StatementResult r = execSql(sql, kDatabaseFile);
    if (!r)
        QFAIL(qPrintable("statement failed: " + sql + "\n" + r.error));
}

QStringList TestEnv::column(const QString& sql) {
    QStringList out;
    QueryResult r = queryTable(sql, kDatabaseFile);
    // Reads each row by the name of the first result column; a query with no rows gives an empty
    // list, and scalar then gives an empty string.
    const QString first = r.columnNames().value(0);
    for (; !r.atEnd(); r.next())
        out << r.fieldAsString(first);
    return out;
}

QString TestEnv::scalar(const QString& sql) {
    return column(sql).value(0);
}

QString TestEnv::addPrize(const QString& title, int allNum, int perNum, int sort,
                          const QString& prizeTitle, const QString& picName) {
    // Chained arg calls fill %1 to %6 in order: title, allNum, perNum, then prizeTitle and picName
    // together, then sort; the text values are quoted for SQL.
    exec(QStringLiteral("insert into tb_Prize(Title, AllNum, PerNum, PrizeTitle, PicName, Sort) "
                        "values(%1, %2, %3, %4, %5, %6)")
             .arg(quoteSql(title))
             .arg(allNum)
             .arg(perNum)
             .arg(quoteSql(prizeTitle), quoteSql(picName))
             .arg(sort));
    // Relies on the newly inserted prize having the largest id.
    return scalar(QStringLiteral("select max(id) from tb_Prize"));
}

void TestEnv::addNames(const QStringList& titles) {
    // One commit for all of them: a durable commit per name makes long lists slow.
    QStringList inserts;
    inserts.reserve(titles.size());
    for (const QString& t : titles)
        inserts << QStringLiteral("insert into tb_Name(Title) values(%1)").arg(quoteSql(t));
    // All inserts run in one transaction, so either every name is added or none.
    const StatementResult r = execTransaction(inserts, kDatabaseFile);
    if (!r)
        QFAIL(qPrintable("names not added: " + r.error));
}

void TestEnv::writeConfig(const QString& content) {
    QFile f(configPath());
    // QFAIL returns from this function, so nothing is written when the file cannot be opened.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        QFAIL("cannot write the configuration");
    f.write(content.toUtf8());
}

QString TestEnv::readConfig() const {
    QFile f(configPath());
    // A missing configuration reads as an empty string.
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

namespace {
sqlite3* openOther(const TestEnv& env) {
    sqlite3* db = nullptr;
    // Opens the database file Data.dll directly and applies the program's current key, so this
    // connection can read what the program wrote; open errors are not reported here.
    sqlite3_open((env.dataDir() + "Data.dll").toUtf8().constData(), &db);
    const QByteArray key = databaseKey();
    sqlite3_key(db, key.constData(), int(key.size()));
    return db;
}
} // namespace

OtherProgram::OtherProgram(const TestEnv& env) : m_db(openOther(env)) {}

OtherProgram::~OtherProgram() {
    sqlite3_close(m_db);
}

QString OtherProgram::exec(const QString& sql) {
    char* error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) == SQLITE_OK)
        return QString();
    const QString text = QString::fromUtf8(error ? error : "error");
    // The engine's message is freed with sqlite3_free; "error" is returned when the engine gave no
    // text.
    sqlite3_free(error);
    return text;
}

WriteLockHolder::WriteLockHolder(const TestEnv& env, int milliseconds) {
    std::promise<bool> locked;
    std::future<bool> taken = locked.get_future();
    sqlite3* db = openOther(env);
    // The thread takes the write lock with BEGIN IMMEDIATE, reports the outcome through the
    // promise, keeps the lock for the given time, then commits and closes its own connection.
    m_thread = std::thread([db, milliseconds, &locked] {
        const bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        locked.set_value(ok);
        if (ok) {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_close(db);
    });
    // The constructor blocks until the thread has tried to take the lock, so the lock is held once
    // it returns; if it was not taken, the test fails.
    if (!taken.get())
        QFAIL("the other program could not take the write lock");
}

WriteLockHolder::~WriteLockHolder() {
    // Joining waits for the commit, so the lock is released before the holder is gone.
    m_thread.join();
}
