#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

// The database file every caller uses, relative to the program folder.
inline const QString kDatabaseFile = QStringLiteral("Data/Data.dll");

// Every row of a query, fetched completely; independent of any connection.
class QueryResult {
public:
    int RowCount() const { return int(m_rows.size()); }
    bool Eof() const { return m_current >= m_rows.size(); }
    void Next() {
        if (!Eof())
            ++m_current;
    }
    // Value of a column (name matched ignoring ASCII case) in the current row, as text.
    QString FieldAsString(const QString& name) const;
    // First column of the current row as an integer (NULL gives 0).
    qint64 FieldAsInteger() const;
    const QStringList& ColumnNames() const { return m_columns; }

private:
    friend QueryResult QueryTable(const QString&, const QString&);
    QStringList m_columns;
    std::vector<std::vector<QVariant>> m_rows;
    size_t m_current = 0;
};

// The program folder followed directly by a relative path.
QString AppFilePath(const QString& relativePath);

QueryResult QueryTable(const QString& sql, const QString& dbFile);
bool RecordExists(const QString& table, const QString& column, const QString& value,
                  bool ignoreCase);
void MoveSortUp(const QString& table, const QString& column, const QString& id,
                const QString& sortValue);
void MoveSortDown(const QString& table, const QString& column, const QString& id,
                  const QString& sortValue);
qint64 SelectMax(const QString& table, const QString& column, const QString& dbFile);
// Runs one statement; on failure shows the error text and returns false.
// Errors while opening the file or applying the key are thrown to the caller.
bool ExecSql(const QString& sql, const QString& dbFile);

// The database key: the setting QUORVA_DB_KEY, with the delivered key as default.
QByteArray DatabaseKey();
// Tests (and tools) may use another key; drops open connections.
void SetDatabaseKey(const QByteArray& key);

// Creates the data folder and the database with its schema when the file is
// missing or empty. Throws AppError when that fails.
void EnsureDatabase();
// Closes every connection kept open (at exit, or after a file was replaced).
void CloseDatabaseConnections();

// Test seam: sees the text of every statement sent to the engine, in order.
void SetStatementObserver(std::function<void(const QString& sql)> observer);

// Text for an engine result code, as used in error details.
QString SqliteCodeText(int code);
