#pragma once

#include "core/store/Connection.h"
#include "core/store/StatementResult.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <functional>
#include <initializer_list>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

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
    // A column of the current row by position, as the engine gave it.
    const QVariant& value(int column) const { return m_rows[m_current][size_t(column)]; }
    const QStringList& columnNames() const { return m_columns; }

private:
    friend QueryResult runQuery(sqlite3*, const QString&, const QVariantList&, int*);
    // The column of that name, ignoring ASCII case; throws when there is none.
    int columnIndex(const QString& name) const;
    QStringList m_columns;
    std::vector<std::vector<QVariant>> m_rows;
    size_t m_current = 0;
};

// Runs one query on the file (relative to the program folder) and fetches
// every row. Errors (opening, keying, the statement) are thrown as AppError.
QueryResult queryTable(const QString& sql, const QString& dbFile);
// The same with `values` bound to the statement's parameters in order: a text
// as text, a whole number as an integer, a null QVariant as NULL. Texts that
// come from outside (group names) go in this way, never into the text.
QueryResult queryTable(const QString& sql, const QString& dbFile, const QVariantList& values);

// Runs one statement. Errors while opening the file or applying the key are
// thrown to the caller; errors of the statement itself come back as a value.
StatementResult execSql(const QString& sql, const QString& dbFile);
// The same with `values` bound to the statement's parameters in order.
StatementResult execSql(const QString& sql, const QString& dbFile, const QVariantList& values);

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
    Connection::Handle m_handle;
    bool m_open = false;
    int m_changes = 0;
    int m_lastCode = 0;
};

// The statements in order as one transaction: all of them or none. The first
// failure rolls everything back and comes back as the result.
StatementResult execTransaction(const QStringList& statements, const QString& dbFile);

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

// Test seam: sees the text of every statement sent to the engine, in order.
void setStatementObserver(std::function<void(const QString& sql)> observer);
