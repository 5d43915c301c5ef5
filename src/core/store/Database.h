#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// The database file every caller uses, relative to the program folder.
inline const QString kDatabaseFile = QStringLiteral("Data/Data.dll");
// How long a statement waits for a lock held by another program before it fails.
constexpr int kBusyWaitMs = 5000;

// Every row of a query, fetched completely; independent of any connection.
class QueryResult {
public:
    int rowCount() const { return int(m_rows.size()); }
    bool atEnd() const { return m_current >= m_rows.size(); }
    void next() {
        if (!atEnd())
            ++m_current;
    }
    // Value of a column (name matched ignoring ASCII case) in the current row, as text.
    QString fieldAsString(const QString& name) const;
    // True when that value is NULL (which fieldAsString() gives as an empty text).
    bool fieldIsNull(const QString& name) const;
    // First column of the current row as an integer (NULL gives 0).
    qint64 fieldAsInteger() const;
    const QStringList& columnNames() const { return m_columns; }

private:
    friend QueryResult runQuery(sqlite3*, const QString&, int*);
    // The column of that name, ignoring ASCII case; throws when there is none.
    int columnIndex(const QString& name) const;
    QStringList m_columns;
    std::vector<std::vector<QVariant>> m_rows;
    size_t m_current = 0;
};

// The program folder followed directly by a relative path.
QString appFilePath(const QString& relativePath);

QueryResult queryTable(const QString& sql, const QString& dbFile);
bool recordExists(const QString& table, const QString& column, const QString& value,
                  bool ignoreCase);
// Swap the row's sort value with its neighbour's. Returns the error texts of
// the statements that failed, in order (empty when both went through).
QStringList moveSortUp(const QString& table, const QString& column, qint64 id,
                       const QString& sortValue);
QStringList moveSortDown(const QString& table, const QString& column, qint64 id,
                         const QString& sortValue);
qint64 selectMax(const QString& table, const QString& column, const QString& dbFile);
// The outcome of one statement: its error text when it failed. The caller
// decides how to show it (the windows show it in a plain message box).
struct StatementResult {
    bool ok = true;
    QString error;
    explicit operator bool() const { return ok; }
};

// Runs one statement. Errors while opening the file or applying the key are
// thrown to the caller; errors of the statement itself come back as a value.
StatementResult execSql(const QString& sql, const QString& dbFile);

// Several statements as one unit on the file's kept connection: begin(),
// query() and exec() as often as needed, commit(). What is not committed when
// the object goes is rolled back, so the work lands whole or not at all. No
// other statement may run on the file meanwhile (it would join the
// transaction), so nothing processes events in between.
class Transaction {
public:
    // Opens and keys the file (relative to the program folder); throws AppError.
    explicit Transaction(const QString& dbFile);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // BEGIN IMMEDIATE: a writer elsewhere shows up here (after the busy wait),
    // before anything is read or changed.
    StatementResult begin();
    // Reads inside the transaction; errors are thrown as AppError.
    QueryResult query(const QString& sql);
    // Runs one statement; its error comes back as a value. A failed statement
    // has changed nothing, but the transaction stays open.
    StatementResult exec(const QString& sql);
    // Rows changed by the last successful exec().
    int changes() const { return m_changes; }
    // Makes the work durable; on failure rolls it back and returns the error.
    StatementResult commit();
    void rollback();

private:
    QString m_path;
    sqlite3* m_db = nullptr;
    bool m_owned = false;
    bool m_open = false;
    int m_changes = 0;
    int m_lastCode = 0;
};

// Many statements on a connection of its own, for long runs that must be
// fast and still durable. A transaction begins with the first statement after
// a commit() and ends with the next commit(), so the work lands in small
// durable pieces; between a commit() and the next statement nothing is held
// and the rest of the program runs its own statements as usual. Statements
// are prepared once and take their values as bound parameters.
class SqlBatch {
public:
    // Opens and keys the file (relative to the program folder); throws AppError.
    explicit SqlBatch(const QString& dbFile);
    // Commits what is still open (rolls it back if that fails), then closes.
    ~SqlBatch();
    SqlBatch(const SqlBatch&) = delete;
    SqlBatch& operator=(const SqlBatch&) = delete;

    // Prepares `sql` for the life of the batch and returns its handle; throws AppError.
    int prepare(const QString& sql);
    // Runs a statement with `values` bound to its parameters in order; true when
    // it yields a row. Errors are thrown as AppError.
    bool hasRow(int statement, std::initializer_list<QStringView> values);
    // Runs a statement to its end; a failure comes back with its error text.
    StatementResult exec(int statement, std::initializer_list<QStringView> values);
    // True while a transaction is open; false after commit(), and after the
    // engine itself rolled the open transaction back on an error (that work is lost).
    bool inTransaction() const;
    // Makes the open transaction durable. On failure rolls it back and throws AppError.
    void commit();

private:
    sqlite3_stmt* run(int statement, std::initializer_list<QStringView> values, int* rc);

    QString m_path;
    sqlite3* m_db = nullptr;
    std::vector<sqlite3_stmt*> m_statements;
    QStringList m_texts;
};

// The statements in order as one transaction: all of them or none. The first
// failure rolls everything back and comes back as the result.
StatementResult execTransaction(const QStringList& statements, const QString& dbFile);

// What the program keeps in the database beside the tables and view every
// client knows: the draw log (table tb_DrawLog) and the mark of a voided win
// (column VoidPrizeID of tb_Name). A file that lacks them gets them when it
// is first asked about; when that fails the program works without them.
struct DatabaseExtras {
    bool drawLog = false;
    bool voidMark = false;
    QString error; // the engine's reason when one of them could not be added
};
// The extras of the database file, set up at the first call for the file.
// Open and key errors are thrown as AppError.
DatabaseExtras databaseExtras(const QString& dbFile);

// The database key: the setting QUORVA_DB_KEY, with the delivered key as default.
QByteArray databaseKey();
// Tests (and tools) may use another key; drops open connections.
void setDatabaseKey(const QByteArray& key);

// Creates the data folder and the database with its schema when the file is
// missing or empty. Throws AppError when that fails.
void ensureDatabase();
// Closes every connection kept open (at exit, or after a file was replaced).
void closeDatabaseConnections();

// Test seam: sees the text of every statement sent to the engine, in order.
void setStatementObserver(std::function<void(const QString& sql)> observer);

// Text for an engine result code, as used in error details.
QString sqliteCodeText(int code);
