/*
 * Runs SQL against the program's database file and hands back rows or outcomes. Queries fetch
 * every row into a QueryResult of QVariants, typed by each column's storage type. Single
 * statements go through runStatement, which returns errors as values. Every statement text passes
 * through observe() before it reaches the engine, so a test observer sees them in order.
 * queryTable and execSql take a handle from Connection::open for one call and release it with the
 * recorded failure code. Transaction keeps one handle from begin() to commit() and rolls back in
 * its destructor. SqlBatch owns a private connection with statements prepared once, and opens a
 * transaction at the first run after each commit.
 */
#include "core/store/Statements.h"

#include "core/support/AppError.h"
#include "core/support/AsciiText.h"

#include <sqlite3.h>

namespace {

using Connection::errorDetail;

// The observer is a function-local static shared by every function here; it stays empty until
// setStatementObserver sets it, and observe() then does nothing.
std::function<void(const QString&)>& statementObserver() {
    static std::function<void(const QString&)> o;
    return o;
}

void observe(const QString& sql) {
    if (statementObserver())
        statementObserver()(sql);
}

// Marked noreturn so callers such as columnIndex and fieldAsInteger may end their non-void paths
// with it.
[[noreturn]] void fail(const QString& text) {
    throw AppError(text);
}

// Picks the QVariant by the column's storage type: qint64, double, invalid for NULL, QByteArray
// for a blob. Text is the default case and is decoded with its byte length, so an embedded NUL is
// kept. The QueryResult accessors switch on these same type ids.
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

// Binds to parameters 1, 2, … in list order. Example: {QVariant(), 5, "a"} binds NULL to ?1, the
// integer 5 to ?2 and the text a to ?3; any other type, a double included, is bound as its
// toString() text.
void bindValues(sqlite3_stmt* st, const QVariantList& values) {
    int index = 1;
    for (const QVariant& v : values) {
        switch (v.typeId()) {
        case QMetaType::UnknownType:
            sqlite3_bind_null(st, index);
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
            sqlite3_bind_int64(st, index, v.toLongLong());
            break;
        default: {
            const QString text = v.toString();
            // An empty text may have no data at all, which would bind NULL.
            const void* data = text.isEmpty() ? static_cast<const void*>(u"") : text.utf16();
            // The length is in bytes, two per UTF-16 unit; SQLITE_TRANSIENT has the engine copy
            // the text before the local QString goes.
            sqlite3_bind_text16(st, index, data, int(text.size() * 2), SQLITE_TRANSIENT);
            break;
        }
        }
        ++index;
    }
}

// Prepares and runs one statement to its end. `lastCode` takes the engine's
// code of a failure (it decides whether a kept connection is dropped).
StatementResult runStatement(sqlite3* db, const QString& sql, int* lastCode,
                             const QVariantList& values = {}) {
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK) {
        *lastCode = sqlite3_errcode(db);
        return StatementResult{false, errorDetail(db, QStringLiteral("Error executing SQL"), sql)};
    }
    // Text holding only whitespace or comments prepares without error but yields no statement;
    // that is reported as a failure rather than stepped.
    if (!st)
        return StatementResult{false, QStringLiteral("Could not prepare SQL statement")};
    bindValues(st, values);
    // Only one step is taken, so a statement that yields a row ends with SQLITE_ROW and is
    // reported as failed; only row-less statements belong here.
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

} // namespace

// Scans in column order, so of two columns whose names match ignoring case the first wins.
int QueryResult::columnIndex(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (equalsIgnoringAsciiCase(m_columns[i], name))
            return i;
    fail(QStringLiteral("Field not found in dataset: ") + name);
}

bool QueryResult::fieldIsNull(const QString& name) const {
    const int index = columnIndex(name);
    // Past the last row this gives false instead of throwing, but an unknown name still throws
    // through columnIndex.
    return !atEnd() && m_rows[m_current][size_t(index)].typeId() == QMetaType::UnknownType;
}

QString QueryResult::fieldAsString(const QString& name) const {
    // An empty result throws here before the name is looked up, so it never reports an unknown
    // column.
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
        // Fifteen significant digits: 0.1 gives "0.1", 1e20 gives "1e+20".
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
    // Always column 0, which suits single-value queries such as count(*) or max().
    const QVariant& v = m_rows[m_current][0];
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        return 0;
    case QMetaType::LongLong:
        return v.toLongLong();
    case QMetaType::Double:
        // Converts toward zero: 2.9 gives 2 and -2.9 gives -2.
        return qint64(v.toDouble());
    default:
        fail(QStringLiteral("Not an integer or numeric field"));
    }
}

// Runs a query on an open connection and fetches every row; errors are thrown.
QueryResult runQuery(sqlite3* db, const QString& sql, const QVariantList& values, int* lastCode) {
    sqlite3_stmt* st = nullptr;
    // Observed before preparing, so the observer also sees text that fails to prepare.
    observe(sql);
    // Every failure leaves through fail(); the catch finalizes the statement, a null one included,
    // and rethrows, so no prepared statement outlives an error.
    try {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK) {
            *lastCode = sqlite3_errcode(db);
            fail(errorDetail(db, QStringLiteral("Error executing SQL"), sql));
        }
        if (!st)
            fail(QStringLiteral("Could not prepare SQL statement"));
        bindValues(st, values);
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
    return queryTable(sql, dbFile, {});
}

QueryResult queryTable(const QString& sql, const QString& dbFile, const QVariantList& values) {
    const Connection::Handle c = Connection::open(appFilePath(dbFile));
    int lastCode = SQLITE_OK;
    try {
        // On success the handle is released with SQLITE_OK, after a throw with whatever code
        // runQuery recorded.
        QueryResult result = runQuery(c.db, sql, values, &lastCode);
        Connection::release(c, SQLITE_OK);
        return result;
    } catch (...) {
        Connection::release(c, lastCode);
        throw;
    }
}

StatementResult execSql(const QString& sql, const QString& dbFile) {
    return execSql(sql, dbFile, {});
}

StatementResult execSql(const QString& sql, const QString& dbFile, const QVariantList& values) {
    // Open and key errors go to the caller.
    const Connection::Handle c = Connection::open(appFilePath(dbFile));
    int lastCode = SQLITE_OK;
    // runStatement does not observe, so the callers do it once per statement.
    observe(sql);
    const StatementResult result = runStatement(c.db, sql, &lastCode, values);
    Connection::release(c, lastCode);
    return result;
}

// Open and key errors from Connection::open leave the constructor as exceptions.
Transaction::Transaction(const QString& dbFile) : m_handle(Connection::open(appFilePath(dbFile))) {}

Transaction::~Transaction() {
    // Rolls back anything still open before the handle is released, so leaving scope by exception
    // or early return lands nothing.
    rollback();
    Connection::release(m_handle, m_lastCode);
}

StatementResult Transaction::begin() {
    const QString sql = QStringLiteral("BEGIN IMMEDIATE");
    observe(sql);
    const StatementResult r = runStatement(m_handle.db, sql, &m_lastCode);
    // m_open becomes true only when BEGIN went through, so a failed begin() never leads to a
    // ROLLBACK.
    m_open = r.ok;
    return r;
}

QueryResult Transaction::query(const QString& sql) {
    return runQuery(m_handle.db, sql, {}, &m_lastCode);
}

StatementResult Transaction::exec(const QString& sql) {
    observe(sql);
    // Cleared first, so a failed exec() reports zero changes rather than an earlier statement's
    // count.
    m_changes = 0;
    const StatementResult r = runStatement(m_handle.db, sql, &m_lastCode);
    if (r.ok)
        m_changes = sqlite3_changes(m_handle.db);
    return r;
}

StatementResult Transaction::commit() {
    const QString sql = QStringLiteral("COMMIT");
    observe(sql);
    const StatementResult r = runStatement(m_handle.db, sql, &m_lastCode);
    if (r.ok)
        m_open = false;
    else
        rollback();
    return r;
}

void Transaction::rollback() {
    if (!m_open)
        return;
    // Cleared before anything is sent, so a second call, from commit() and then the destructor,
    // does nothing.
    m_open = false;
    // The engine may have ended the transaction itself after a grave error.
    if (sqlite3_get_autocommit(m_handle.db))
        return;
    observe(QStringLiteral("ROLLBACK"));
    sqlite3_exec(m_handle.db, "ROLLBACK", nullptr, nullptr, nullptr);
}

// Example: statements {A, B, C} where B fails: the loop returns B's error, C never runs and the
// destructor of t rolls back A. A failed begin() returns before any statement; an empty list runs
// BEGIN and COMMIT only.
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

void setStatementObserver(std::function<void(const QString&)> observer) {
    statementObserver() = std::move(observer);
}

SqlBatch::SqlBatch(const QString& dbFile)
    : m_path(appFilePath(dbFile)), m_db(Connection::openPrivate(m_path)) {}

SqlBatch::~SqlBatch() {
    // Every prepared statement is reset first, so none is still mid-step when COMMIT is sent.
    for (sqlite3_stmt* st : m_statements)
        sqlite3_reset(st);
    if (inTransaction()) {
        observe(QStringLiteral("COMMIT"));
        if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    // Statements are finalized before the connection is closed.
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
    // The handle is an index into m_statements and m_texts, which grow together; the first prepare
    // returns 0.
    return int(m_statements.size()) - 1;
}

bool SqlBatch::inTransaction() const {
    // Autocommit off means a transaction is open; without a connection this is false.
    return m_db && !sqlite3_get_autocommit(m_db);
}

// Opens the transaction when none is open, binds and takes the first step.
// The statement is left for the caller to reset.
sqlite3_stmt* SqlBatch::run(int statement, std::initializer_list<QStringView> values, int* rc) {
    // at() throws std::out_of_range for a handle prepare() never returned.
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

// Only whether a first row exists is asked; no row value is read.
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
    // Unlike runStatement, a statement that yields a row counts as success here.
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
    // With no open transaction nothing is sent, so a second call or a call before any statement
    // does nothing.
    if (!inTransaction())
        return;
    observe(QStringLiteral("COMMIT"));
    if (sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        return;
    const QString text = errorDetail(m_db, QStringLiteral("Error executing SQL statement"),
                                     QStringLiteral("COMMIT"));
    // The error text was read before this ROLLBACK; the engine's code for the failed COMMIT is not
    // recorded anywhere.
    sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    fail(text);
}
