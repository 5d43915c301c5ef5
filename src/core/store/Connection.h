#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;

// The database file every caller uses, relative to the program folder.
inline const QString kDatabaseFile = QStringLiteral("Data/Data.dll");
// How long a statement waits for a lock held by another program before it
// fails: short, because the window cannot repaint meanwhile (with opening
// the file, an action under a lock stands still for about a second at most).
constexpr int kBusyWaitMs = 750;

// The program folder followed directly by a relative path.
QString appFilePath(const QString& relativePath);

// The database key: the setting QUORVA_DB_KEY, with the delivered key as default.
QByteArray databaseKey();
// Tests (and tools) may use another key; drops open connections.
void setDatabaseKey(const QByteArray& key);

// Closes every connection kept open (at exit, or after a file was replaced).
void closeDatabaseConnections();

// Text for an engine result code, as used in error details.
QString sqliteCodeText(int code);

// Opening and keying an encrypted file costs tens of milliseconds (key
// derivation), so one keyed connection per file stays open and is shared by
// every operation on that file. These are the pieces the statement runner
// and the schema set-up build on.
namespace Connection {

// An open, keyed connection. `owned`: the connection could not be set up
// for reuse (wrong key, foreign file) and is closed by release().
struct Handle {
    QString path;
    sqlite3* db = nullptr;
    bool owned = false;
};

// The kept connection to `path` (absolute), opened, keyed and checked when
// there is none or the file was replaced. Throws AppError when the file
// cannot be opened or keyed, or fails its check.
Handle open(const QString& path);
// Closes an owned connection, and drops a kept one after errors that may
// leave it unusable (`lastCode`), so the next operation opens afresh.
void release(const Handle& handle, int lastCode);

// A connection of its own, not shared; the quick check is skipped when a kept
// connection of this process has already checked the same file. Throws
// AppError when it cannot be opened, keyed or set up.
sqlite3* openPrivate(const QString& path);

// True once the schema set-up found everything it adds in place on the kept
// connection to `path`; reset whenever that connection is dropped.
bool extrasComplete(const QString& path);
void setExtrasComplete(const QString& path);

// The stage text followed by the engine's code, its text, the statement and
// the engine's message (the stage alone when the engine reports no error).
QString errorDetail(sqlite3* db, const QString& stage, const QString& sql);

} // namespace Connection
