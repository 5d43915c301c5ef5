#include "core/store/Database.h"

#include "core/store/SqlText.h"
#include "core/support/AppError.h"
#include "core/support/AsciiText.h"
#include "core/support/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// The delivered key; QUORVA_DB_KEY overrides it.
const char kDefaultDatabaseKey[] = "vor&bex";

std::function<void(const QString&)>& statementObserver() {
    static std::function<void(const QString&)> o;
    return o;
}

void observe(const QString& sql) {
    if (statementObserver())
        statementObserver()(sql);
}

QByteArray& keyOverride() {
    static QByteArray k;
    return k;
}

// Opening and keying an encrypted file costs tens of milliseconds (key
// derivation), so one keyed connection per file stays open. Each operation
// still runs exactly one statement in autocommit mode.
struct Connection {
    sqlite3* db = nullptr;
    dev_t dev = 0;
    ino_t ino = 0;
    std::optional<DatabaseExtras> extras; // once both are in place
};

std::map<QString, Connection>& connections() {
    static std::map<QString, Connection> c;
    return c;
}

bool statFile(const QString& path, dev_t* dev, ino_t* ino) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return false;
    *dev = st.st_dev;
    *ino = st.st_ino;
    return true;
}

QString errorDetail(sqlite3* db, const QString& stage, const QString& sql) {
    if (!db)
        return stage;
    int code = sqlite3_errcode(db);
    const char* msg = sqlite3_errmsg(db);
    if (code == 0 || !msg || !*msg)
        return stage;
    return stage + QStringLiteral(".\rError [") + QString::number(code) + QStringLiteral("]: ") +
           sqliteCodeText(code) + QStringLiteral(".\r\"") + sql + QStringLiteral("\": ") +
           QString::fromUtf8(msg);
}

// Indexes that keep name look-ups fast with many entries.
const char kNameIndexes[] =
    "CREATE INDEX IF NOT EXISTS ix_tb_Name_LowerTitle ON tb_Name(Lower(Title));"
    "CREATE INDEX IF NOT EXISTS ix_tb_Name_Title ON tb_Name(Title);"
    "CREATE INDEX IF NOT EXISTS ix_tb_Name_PrizeID ON tb_Name(PrizeID);";

[[noreturn]] void fail(const QString& text) {
    throw AppError(text);
}

void closeConnection(const QString& key) {
    auto& map = connections();
    auto it = map.find(key);
    if (it == map.end())
        return;
    sqlite3_close_v2(it->second.db);
    map.erase(it);
}

// What PRAGMA quick_check finds wrong with the file; none when it passes, and
// none when the file cannot be read at all (a wrong key, a foreign file):
// the set-up that follows reports that.
std::optional<QString> quickCheckFailure(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK) {
        const int code = sqlite3_errcode(db) & 0xff;
        if (code == SQLITE_CORRUPT)
            return errorDetail(db, QStringLiteral("Error executing SQL"),
                               QStringLiteral("PRAGMA quick_check"));
        return std::nullopt;
    }
    QStringList findings;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString line =
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (line != QLatin1String("ok") && findings.size() < 5)
            findings << line;
    }
    const int code = sqlite3_errcode(db) & 0xff;
    std::optional<QString> out;
    if (!findings.isEmpty())
        out = findings.join(QLatin1Char('\r'));
    else if (rc != SQLITE_DONE && code == SQLITE_CORRUPT)
        out = errorDetail(db, QStringLiteral("Error executing SQL"),
                          QStringLiteral("PRAGMA quick_check"));
    sqlite3_finalize(st);
    return out;
}

// Opens and keys `path` and sets the journal and the indexes up; throws
// AppError when the file cannot be opened or keyed. `ready` is false when the
// set-up failed (wrong key, foreign file): such a handle must not be kept.
// `check`: run the quick check first (a file already checked by a kept
// connection of this process need not be read through again).
sqlite3* openKeyed(const QString& path, bool* ready, bool check = true) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open(path.toUtf8().constData(), &db);
    if (rc != SQLITE_OK) {
        QString text = QStringLiteral("Failed to open database \"") + path + QLatin1Char('"');
        if (!db) {
            fail(text + QStringLiteral(" : unknown error"));
        }
        text += QStringLiteral(" : ") + QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        fail(text);
    }
    const QByteArray k = databaseKey();
    if (sqlite3_key(db, k.constData(), int(k.size())) != SQLITE_OK) {
        QString text = errorDetail(db, QStringLiteral("Cannot encrypt database"), QString());
        sqlite3_close_v2(db);
        fail(text);
    }
    // A lock held by another program is waited for before a statement fails.
    sqlite3_busy_timeout(db, kBusyWaitMs);
    // A damaged file is never written to, not even by the set-up below: it
    // may still be mended or its entries read out, and every write could
    // spread the damage.
    if (const std::optional<QString> damage =
            check ? quickCheckFailure(db) : std::optional<QString>()) {
        sqlite3_close_v2(db);
        fail(QStringLiteral("数据文件“") + path +
             QStringLiteral("”已损坏（完整性检查未通过），程序不会读写它，以免损坏扩大。"
                            "请关闭程序，用备份替换该文件后再启动。\r") +
             *damage);
    }
    // Rollback journal with full sync: every commit lands in Data.dll itself
    // (a copy of that file alone holds the whole draw), and a committed winner
    // survives a power cut. A file left in write-ahead mode is folded back here.
    // This fails with a wrong key or a foreign file; the statement that follows
    // then reports the engine's error.
    if (sqlite3_exec(db, "PRAGMA journal_mode=TRUNCATE; PRAGMA synchronous=FULL;", nullptr, nullptr,
                     nullptr) != SQLITE_OK) {
        *ready = false;
        return db;
    }
    // Indexes that keep name look-ups fast with many entries; a file without
    // the tables simply gets none. They are added only when no other program
    // holds the file (else at a later opening): waiting for a lock once per
    // index would hold the start up for many seconds.
    sqlite3_busy_timeout(db, 0);
    sqlite3_exec(db, kNameIndexes, nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, kBusyWaitMs);
    *ready = true;
    return db;
}

// An open, keyed connection to `path`. `owned` is set when the connection
// could not be set up for reuse; the caller closes it after its statement.
sqlite3* openDatabase(const QString& path, bool* owned) {
    const QString key = QDir::cleanPath(path);
    dev_t dev = 0;
    ino_t ino = 0;
    bool exists = statFile(path, &dev, &ino);
    auto& map = connections();
    auto it = map.find(key);
    if (it != map.end()) {
        if (exists && it->second.dev == dev && it->second.ino == ino) {
            *owned = false;
            return it->second.db;
        }
        closeConnection(key); // the file was removed or replaced meanwhile
    }

    bool ready = false;
    sqlite3* db = openKeyed(path, &ready);
    if (!ready) {
        *owned = true;
        return db;
    }
    if (!exists)
        statFile(path, &dev, &ino);
    map[key] = Connection{db, dev, ino, std::nullopt};
    *owned = false;
    return db;
}

// Closes an unshared connection, and drops a kept one after errors that may
// leave it unusable, so the next operation opens the file afresh.
void releaseDatabase(const QString& path, sqlite3* db, bool owned, int lastCode) {
    if (owned) {
        sqlite3_close_v2(db);
        return;
    }
    switch (lastCode & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
    case SQLITE_MISUSE:
        closeConnection(QDir::cleanPath(path));
        break;
    default:
        break;
    }
}

QVariant columnValue(sqlite3_stmt* st, int i) {
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, i));
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_BLOB: {
        const char* p = static_cast<const char*>(sqlite3_column_blob(st, i));
        return QVariant(QByteArray(p, sqlite3_column_bytes(st, i)));
    }
    default: {
        const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        return QVariant(QString::fromUtf8(p, sqlite3_column_bytes(st, i)));
    }
    }
}

qint64 parseInteger(const QString& text) {
    bool ok = false;
    qint64 v = text.toLongLong(&ok);
    if (!ok)
        fail(QLatin1Char('\'') + text + QStringLiteral("' is not a valid integer value"));
    return v;
}

// Prepares and runs one statement to its end. `lastCode` takes the engine's
// code of a failure (it decides whether a kept connection is dropped).
StatementResult runStatement(sqlite3* db, const QString& sql, int* lastCode) {
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK) {
        *lastCode = sqlite3_errcode(db);
        return StatementResult{false, errorDetail(db, QStringLiteral("Error executing SQL"), sql)};
    }
    if (!st)
        return StatementResult{false, QStringLiteral("Could not prepare SQL statement")};
    if (sqlite3_step(st) != SQLITE_DONE) {
        *lastCode = sqlite3_errcode(db);
        // The details are read before the statement goes, which would replace them.
        const QString text = errorDetail(db, QStringLiteral("Error executing SQL statement"), sql);
        sqlite3_finalize(st);
        return StatementResult{false, text};
    }
    sqlite3_finalize(st);
    return StatementResult{};
}

bool hasTable(sqlite3* db, const char* name) {
    sqlite3_stmt* st = nullptr;
    bool found = false;
    if (sqlite3_prepare_v2(db, "select 1 from sqlite_master where type = 'table' and name = ?", -1,
                           &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, name, -1, SQLITE_STATIC);
        found = sqlite3_step(st) == SQLITE_ROW;
    }
    sqlite3_finalize(st);
    return found;
}

bool hasColumn(sqlite3* db, const char* table, const char* column) {
    sqlite3_stmt* st = nullptr;
    bool found = false;
    const QByteArray sql = QByteArray("pragma table_info(") + table + ')';
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
        while (!found && sqlite3_step(st) == SQLITE_ROW)
            found = equalsIgnoringAsciiCase(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))),
                QString::fromLatin1(column));
    }
    sqlite3_finalize(st);
    return found;
}

// The draw log only ever grows: the triggers refuse any change or removal
// of a row, whichever statement asks for it.
const char kDrawLogSchema[] =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS tb_DrawLog ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT, LogTime TEXT, Event TEXT, PrizeID INTEGER,"
    " PrizeName TEXT, Round INTEGER, Title TEXT);"
    "CREATE TRIGGER IF NOT EXISTS tr_DrawLog_NoUpdate BEFORE UPDATE ON tb_DrawLog"
    " BEGIN SELECT RAISE(ABORT, 'rows of the draw log are never changed'); END;"
    "CREATE TRIGGER IF NOT EXISTS tr_DrawLog_NoDelete BEFORE DELETE ON tb_DrawLog"
    " BEGIN SELECT RAISE(ABORT, 'rows of the draw log are never removed'); END;"
    "COMMIT;";
const char kVoidMarkSchema[] = "ALTER TABLE tb_Name ADD COLUMN VoidPrizeID INTEGER";

// Adds what is missing of the extras to a file that has the schema. A file
// without tb_Name gets nothing: it is no database of the draw (yet).
DatabaseExtras setUpExtras(sqlite3* db) {
    DatabaseExtras e;
    if (!hasTable(db, "tb_Name"))
        return e;
    auto run = [&](const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK)
            return;
        if (e.error.isEmpty())
            e.error =
                errorDetail(db, QStringLiteral("Error executing SQL"), QString::fromUtf8(sql));
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    };
    if (!hasTable(db, "tb_DrawLog"))
        run(kDrawLogSchema);
    if (!hasColumn(db, "tb_Name", "VoidPrizeID"))
        run(kVoidMarkSchema);
    e.drawLog = hasTable(db, "tb_DrawLog");
    e.voidMark = hasColumn(db, "tb_Name", "VoidPrizeID");
    // "IF NOT EXISTS" passes over a view or index of that name without a word.
    if (!e.drawLog && e.error.isEmpty())
        e.error = QStringLiteral("The name tb_DrawLog is taken by an object that is no table");
    return e;
}

} // namespace

QString sqliteCodeText(int code) {
    static const char* const texts[] = {"Successful result",
                                        "SQL error or missing database",
                                        "An internal logic error in SQLite",
                                        "Access permission denied",
                                        "Callback routine requested an abort",
                                        "The database file is locked",
                                        "A table in the database is locked",
                                        "A malloc() failed",
                                        "Attempt to write a readonly database",
                                        "Operation terminated by sqlite3_interrupt()",
                                        "Some kind of disk I/O error occurred",
                                        "The database disk image is malformed",
                                        "(Internal Only) Table or record not found",
                                        "Insertion failed because database is full",
                                        "Unable to open the database file",
                                        "Database lock protocol error",
                                        "Database is empty",
                                        "The database schema changed",
                                        "Too much data for one row of a table",
                                        "Abort due to contraint violation",
                                        "Data type mismatch",
                                        "Library used incorrectly",
                                        "Uses OS features not supported on host",
                                        "Authorization denied",
                                        "Auxiliary database format error",
                                        "2nd parameter to sqlite3_bind out of range",
                                        "File opened that is not a database file"};
    if (code >= 0 && code <= 26)
        return QString::fromLatin1(texts[code]);
    if (code == 100)
        return QStringLiteral("sqlite3_step() has another row ready");
    if (code == 101)
        return QStringLiteral("sqlite3_step() has finished executing");
    return QStringLiteral("Unknown SQLite Error Code \"") + QString::number(code) +
           QLatin1Char('"');
}

int QueryResult::columnIndex(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (equalsIgnoringAsciiCase(m_columns[i], name))
            return i;
    fail(QStringLiteral("Field not found in dataset: ") + name);
}

bool QueryResult::fieldIsNull(const QString& name) const {
    const int index = columnIndex(name);
    return !atEnd() && m_rows[m_current][size_t(index)].typeId() == QMetaType::UnknownType;
}

QString QueryResult::fieldAsString(const QString& name) const {
    if (m_rows.empty())
        fail(QStringLiteral("Field ") + name + QStringLiteral(" Not found. Empty dataset"));
    const int index = columnIndex(name);
    if (atEnd())
        fail(QStringLiteral("Table is at End of File"));
    const QVariant& v = m_rows[m_current][size_t(index)];
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

qint64 QueryResult::fieldAsInteger() const {
    if (atEnd() || m_columns.isEmpty())
        fail(QStringLiteral("Table is at End of File"));
    const QVariant& v = m_rows[m_current][0];
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return 0;
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Double:
        return qint64(v.toDouble());
    default:
        fail(QStringLiteral("Not an integer or numeric field"));
    }
}

QString appFilePath(const QString& relativePath) {
    return programFolder() + relativePath;
}

// Runs a query on an open connection and fetches every row; errors are thrown.
QueryResult runQuery(sqlite3* db, const QString& sql, int* lastCode) {
    sqlite3_stmt* st = nullptr;
    observe(sql);
    try {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK) {
            *lastCode = sqlite3_errcode(db);
            fail(errorDetail(db, QStringLiteral("Error executing SQL"), sql));
        }
        if (!st)
            fail(QStringLiteral("Could not prepare SQL statement"));
        QueryResult result;
        const int columns = sqlite3_column_count(st);
        for (int i = 0; i < columns; ++i)
            result.m_columns << QString::fromUtf8(sqlite3_column_name(st, i));
        for (;;) {
            int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW) {
                std::vector<QVariant> row;
                row.reserve(size_t(columns));
                for (int i = 0; i < columns; ++i)
                    row.push_back(columnValue(st, i));
                result.m_rows.push_back(std::move(row));
            } else if (rc == SQLITE_DONE) {
                break;
            } else if (rc == SQLITE_BUSY) {
                *lastCode = rc;
                fail(QStringLiteral("Could not prepare SQL statement"));
            } else {
                *lastCode = sqlite3_errcode(db);
                fail(errorDetail(db, QStringLiteral("Could not retrieve data"), sql));
            }
        }
        sqlite3_finalize(st);
        return result;
    } catch (...) {
        sqlite3_finalize(st);
        throw;
    }
}

QueryResult queryTable(const QString& sql, const QString& dbFile) {
    const QString path = appFilePath(dbFile);
    bool owned = false;
    sqlite3* db = openDatabase(path, &owned);
    int lastCode = SQLITE_OK;
    try {
        QueryResult result = runQuery(db, sql, &lastCode);
        releaseDatabase(path, db, owned, SQLITE_OK);
        return result;
    } catch (...) {
        releaseDatabase(path, db, owned, lastCode);
        throw;
    }
}

bool recordExists(const QString& table, const QString& column, const QString& value,
                  bool ignoreCase) {
    QStringList lines;
    lines << QStringLiteral(" select ") + column << QStringLiteral(" from ") + table;
    if (ignoreCase)
        lines << QStringLiteral(" where Lower(") + column + QStringLiteral(") = ") +
                     quoteSql(asciiLower(value));
    else
        lines << QStringLiteral(" where ") + column + QStringLiteral(" = ") + quoteSql(value);
    return queryTable(joinSqlLines(lines), kDatabaseFile).rowCount() > 0;
}

namespace {
// Gives the neighbour at `sortValue`+`step` the row's sort value, then the row
// the neighbour's; the error texts of statements that failed, in order.
QStringList swapWithNeighbour(const QString& table, const QString& column, qint64 id,
                              const QString& sortValue, const QString& step) {
    QStringList errors;
    for (const QStringList& lines :
         {QStringList{QStringLiteral(" update ") + table,
                      QStringLiteral(" set    ") + column + '=' + sortValue,
                      QStringLiteral(" where  ") + column + '=' + sortValue + step},
          QStringList{QStringLiteral(" update ") + table,
                      QStringLiteral(" set    ") + column + '=' + sortValue + step,
                      QStringLiteral(" where id =") + QString::number(id)}}) {
        const StatementResult r = execSql(joinSqlLines(lines), kDatabaseFile);
        if (!r.ok)
            errors << r.error;
    }
    return errors;
}
} // namespace

QStringList moveSortUp(const QString& table, const QString& column, qint64 id,
                       const QString& sortValue) {
    if (parseInteger(sortValue) <= 1)
        return {};
    return swapWithNeighbour(table, column, id, sortValue, QStringLiteral("-1"));
}

QStringList moveSortDown(const QString& table, const QString& column, qint64 id,
                         const QString& sortValue) {
    const qint64 sort = parseInteger(sortValue); // before any statement runs
    if (selectMax(table, column, kDatabaseFile) == sort)
        return {};
    return swapWithNeighbour(table, column, id, sortValue, QStringLiteral("+1"));
}

qint64 selectMax(const QString& table, const QString& column, const QString& dbFile) {
    const QString sql = QStringLiteral("select max(") + column + QStringLiteral(")  from ") + table;
    return queryTable(sql, dbFile).fieldAsInteger();
}

StatementResult execSql(const QString& sql, const QString& dbFile) {
    const QString path = appFilePath(dbFile);
    bool owned = false;
    sqlite3* db = openDatabase(path, &owned); // open and key errors go to the caller
    int lastCode = SQLITE_OK;
    observe(sql);
    const StatementResult result = runStatement(db, sql, &lastCode);
    releaseDatabase(path, db, owned, lastCode);
    return result;
}

Transaction::Transaction(const QString& dbFile) : m_path(appFilePath(dbFile)) {
    m_db = openDatabase(m_path, &m_owned);
}

Transaction::~Transaction() {
    rollback();
    releaseDatabase(m_path, m_db, m_owned, m_lastCode);
}

StatementResult Transaction::begin() {
    const QString sql = QStringLiteral("BEGIN IMMEDIATE");
    observe(sql);
    const StatementResult r = runStatement(m_db, sql, &m_lastCode);
    m_open = r.ok;
    return r;
}

QueryResult Transaction::query(const QString& sql) {
    return runQuery(m_db, sql, &m_lastCode);
}

StatementResult Transaction::exec(const QString& sql) {
    observe(sql);
    m_changes = 0;
    const StatementResult r = runStatement(m_db, sql, &m_lastCode);
    if (r.ok)
        m_changes = sqlite3_changes(m_db);
    return r;
}

StatementResult Transaction::commit() {
    const QString sql = QStringLiteral("COMMIT");
    observe(sql);
    const StatementResult r = runStatement(m_db, sql, &m_lastCode);
    if (r.ok)
        m_open = false;
    else
        rollback();
    return r;
}

void Transaction::rollback() {
    if (!m_open)
        return;
    m_open = false;
    // The engine may have ended the transaction itself after a grave error.
    if (sqlite3_get_autocommit(m_db))
        return;
    observe(QStringLiteral("ROLLBACK"));
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

StatementResult execTransaction(const QStringList& statements, const QString& dbFile) {
    Transaction t(dbFile);
    StatementResult r = t.begin();
    for (const QString& sql : statements) {
        if (!r)
            return r;
        r = t.exec(sql);
    }
    if (!r)
        return r;
    return t.commit();
}

DatabaseExtras databaseExtras(const QString& dbFile) {
    const QString path = appFilePath(dbFile);
    bool owned = false;
    sqlite3* db = openDatabase(path, &owned);
    if (owned) {
        // A connection that could not be set up for reuse (a wrong key, a
        // foreign file, another program holding it): with a wrong key the
        // tables are not even readable and every statement reports that
        // itself; a file held elsewhere says why the extras are missing.
        const DatabaseExtras e = setUpExtras(db);
        sqlite3_close_v2(db);
        return e;
    }
    Connection& c = connections()[QDir::cleanPath(path)];
    if (c.extras)
        return *c.extras;
    // Only a complete set-up is kept; after a failure (the file locked by
    // another client, say) the next call tries again.
    const DatabaseExtras e = setUpExtras(db);
    if (e.drawLog && e.voidMark)
        c.extras = e;
    return e;
}

QByteArray databaseKey() {
    if (!keyOverride().isEmpty())
        return keyOverride();
    const QByteArray env = qgetenv("QUORVA_DB_KEY");
    if (!env.isEmpty())
        return env;
    return QByteArray(kDefaultDatabaseKey);
}

void setDatabaseKey(const QByteArray& key) {
    closeDatabaseConnections();
    keyOverride() = key;
}

void setStatementObserver(std::function<void(const QString&)> observer) {
    statementObserver() = std::move(observer);
}

void closeDatabaseConnections() {
    for (auto& [path, c] : connections())
        sqlite3_close_v2(c.db);
    connections().clear();
}

void ensureDatabase() {
    const QString path = appFilePath(kDatabaseFile);
    QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw AppError(QStringLiteral("Cannot create the data folder \"") + info.absolutePath() +
                       QLatin1Char('"'));
    if (info.isDir())
        throw AppError(QStringLiteral("数据文件“") + path +
                       QStringLiteral("”是一个文件夹，不是数据文件。请把它移走或改名，"
                                      "放入数据文件后再启动程序。"));
    bool owned = false;
    if (info.exists() && info.size() > 0) {
        // A file holding no table or view at all is a new database too (a
        // statement run while the file was missing leaves such a file).
        sqlite3* probe = openDatabase(path, &owned);
        sqlite3_stmt* st = nullptr;
        bool empty = false;
        int rc = sqlite3_prepare_v2(probe, "select count(*) from sqlite_master", -1, &st, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW)
            empty = sqlite3_column_int(st, 0) == 0;
        const int code = sqlite3_errcode(probe) & 0xff;
        sqlite3_finalize(st);
        if (owned)
            sqlite3_close_v2(probe);
        // A file the key does not open is told at once, and left as it is.
        if (rc != SQLITE_ROW && code == SQLITE_NOTADB)
            throw AppError(QStringLiteral("数据文件“") + path +
                           QStringLiteral("”无法读取：它不是用本程序的密钥加密的数据库"
                                          "（可能是未加密的文件，或用其他密钥加密）。"
                                          "程序不会改动它；请换回本程序的数据文件后再启动。"));
        if (!empty)
            return;
    }
    sqlite3* db = openDatabase(path, &owned);
    static const char kTables[] =
        "BEGIN;"
        "CREATE TABLE IF NOT EXISTS tb_Prize ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, Title TEXT, AllNum INTEGER, PerNum INTEGER,"
        " PrizeTitle TEXT, PicName TEXT, Sort INTEGER);"
        "CREATE TABLE IF NOT EXISTS tb_Name ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT, Title TEXT, PicName TEXT, PrizeID INTEGER);"
        "CREATE VIEW IF NOT EXISTS vb_Prize_HadNum AS"
        " SELECT p.id, p.Title, p.AllNum, p.PerNum, p.PrizeTitle, p.PicName, p.Sort,"
        " (SELECT count(*) FROM tb_Name n WHERE n.PrizeID = p.id) AS HadNum"
        " FROM tb_Prize p;";
    const QByteArray schema = QByteArray(kTables) + kNameIndexes + "COMMIT;";
    char* err = nullptr;
    int rc = sqlite3_exec(db, schema.constData(), nullptr, nullptr, &err);
    QString text;
    if (rc != SQLITE_OK) {
        text = errorDetail(db, QStringLiteral("Error executing SQL"), QString::fromUtf8(schema));
        sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    } else {
        setUpExtras(db);
    }
    sqlite3_free(err);
    releaseDatabase(path, db, owned, rc);
    if (rc != SQLITE_OK)
        throw AppError(text);
}

SqlBatch::SqlBatch(const QString& dbFile) : m_path(appFilePath(dbFile)) {
    bool ready = false;
    // The quick check reads the whole file; the kept connection has done it.
    bool checked = false;
    const auto kept = connections().find(QDir::cleanPath(m_path));
    dev_t dev = 0;
    ino_t ino = 0;
    if (kept != connections().end() && statFile(m_path, &dev, &ino))
        checked = kept->second.dev == dev && kept->second.ino == ino;
    m_db = openKeyed(m_path, &ready, !checked);
    if (!ready) {
        // A wrong key or a foreign file: report what the engine says.
        const QString text =
            errorDetail(m_db, QStringLiteral("Error executing SQL"), QStringLiteral("PRAGMA"));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        fail(text);
    }
}

SqlBatch::~SqlBatch() {
    for (sqlite3_stmt* st : m_statements)
        sqlite3_reset(st);
    if (inTransaction()) {
        observe(QStringLiteral("COMMIT"));
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    for (sqlite3_stmt* st : m_statements)
        sqlite3_finalize(st);
    sqlite3_close_v2(m_db);
}

int SqlBatch::prepare(const QString& sql) {
    observe(sql);
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK)
        fail(errorDetail(m_db, QStringLiteral("Error executing SQL"), sql));
    if (!st)
        fail(QStringLiteral("Could not prepare SQL statement"));
    m_statements.push_back(st);
    m_texts << sql;
    return int(m_statements.size()) - 1;
}

bool SqlBatch::inTransaction() const {
    return m_db && !sqlite3_get_autocommit(m_db);
}

// Opens the transaction when none is open, binds and takes the first step.
// The statement is left for the caller to reset.
sqlite3_stmt* SqlBatch::run(int statement, std::initializer_list<QStringView> values, int* rc) {
    sqlite3_stmt* st = m_statements.at(size_t(statement));
    if (!inTransaction()) {
        // Immediate: a writer elsewhere shows up here, not half way through a piece.
        observe(QStringLiteral("BEGIN IMMEDIATE"));
        if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            fail(errorDetail(m_db, QStringLiteral("Error executing SQL statement"),
                             QStringLiteral("BEGIN IMMEDIATE")));
    }
    int index = 1;
    for (QStringView v : values) {
        // The engine copies the text during the call (transient). An empty
        // view may have no data at all, which would bind NULL.
        const void* text = v.isEmpty() ? static_cast<const void*>(u"") : v.utf16();
        sqlite3_bind_text16(st, index++, text, int(v.size() * 2), SQLITE_TRANSIENT);
    }
    *rc = sqlite3_step(st);
    return st;
}

bool SqlBatch::hasRow(int statement, std::initializer_list<QStringView> values) {
    int rc = SQLITE_OK;
    sqlite3_stmt* st = run(statement, values, &rc);
    sqlite3_reset(st);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(errorDetail(m_db, QStringLiteral("Could not retrieve data"), m_texts[statement]));
}

StatementResult SqlBatch::exec(int statement, std::initializer_list<QStringView> values) {
    int rc = SQLITE_OK;
    sqlite3_stmt* st = run(statement, values, &rc);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
        sqlite3_reset(st);
        return StatementResult{};
    }
    // The details are read before the reset, which would replace them.
    const QString text =
        errorDetail(m_db, QStringLiteral("Error executing SQL statement"), m_texts[statement]);
    sqlite3_reset(st);
    return StatementResult{false, text};
}

void SqlBatch::commit() {
    if (!inTransaction())
        return;
    observe(QStringLiteral("COMMIT"));
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        return;
    const QString text = errorDetail(m_db, QStringLiteral("Error executing SQL statement"),
                                     QStringLiteral("COMMIT"));
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    fail(text);
}
