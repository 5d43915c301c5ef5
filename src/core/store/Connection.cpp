#include "core/store/Connection.h"

#include "core/store/Schema.h"
#include "core/support/AppError.h"
#include "core/support/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <map>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// The delivered key; QUORVA_DB_KEY overrides it.
const char kDefaultDatabaseKey[] = "vor&bex";

QByteArray& keyOverride() {
    static QByteArray k;
    return k;
}

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    auto operator<=>(const FileId&) const = default;
};

struct Kept {
    sqlite3* db = nullptr;
    FileId file;
    bool extrasComplete = false;
};

std::map<QString, Kept>& kept() {
    static std::map<QString, Kept> c;
    return c;
}

// Files this process has read through with the quick check (by path and
// identity): opening them again needs no second check.
std::set<std::pair<QString, FileId>>& checkedFiles() {
    static std::set<std::pair<QString, FileId>> c;
    return c;
}

std::optional<FileId> fileId(const QString& path) {
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

QString keyOf(const QString& path) {
    return QDir::cleanPath(path);
}

[[noreturn]] void fail(const QString& text) {
    throw AppError(text);
}

void closeKept(const QString& key) {
    auto& map = kept();
    auto it = map.find(key);
    if (it == map.end())
        return;
    sqlite3_close_v2(it->second.db);
    map.erase(it);
    // Dropped after an error that may come from damage: checked afresh.
    std::erase_if(checkedFiles(), [&key](const auto& entry) { return entry.first == key; });
}

bool isChecked(const QString& path) {
    const std::optional<FileId> id = fileId(path);
    return id && checkedFiles().count({keyOf(path), *id}) > 0;
}

void markChecked(const QString& path) {
    if (const std::optional<FileId> id = fileId(path))
        checkedFiles().insert({keyOf(path), *id});
}

// Opens and keys `path` and sets the journal up; throws AppError when the
// file cannot be opened or keyed, or is damaged. `ready` is false when the
// set-up failed (wrong key, foreign file): such a handle must not be kept.
sqlite3* openKeyed(const QString& path, bool* ready, bool check) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open(path.toUtf8().constData(), &db);
    if (rc != SQLITE_OK) {
        QString text = QStringLiteral("Failed to open database \"") + path + QLatin1Char('"');
        if (!db)
            fail(text + QStringLiteral(" : unknown error"));
        text += QStringLiteral(" : ") + QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close_v2(db);
        fail(text);
    }
    const QByteArray k = databaseKey();
    if (sqlite3_key(db, k.constData(), int(k.size())) != SQLITE_OK) {
        QString text =
            Connection::errorDetail(db, QStringLiteral("Cannot encrypt database"), QString());
        sqlite3_close_v2(db);
        fail(text);
    }
    // A lock held by another program is waited for before a statement fails.
    sqlite3_busy_timeout(db, kBusyWaitMs);
    // A damaged file is never written to, not even by the set-up below: it
    // may still be mended or its entries read out, and every write could
    // spread the damage.
    if (check) {
        if (const std::optional<QString> damage = Schema::quickCheckFailure(db)) {
            sqlite3_close_v2(db);
            fail(Schema::damagedFileText(path, *damage));
        }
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
    Schema::addIndexes(db);
    *ready = true;
    return db;
}

} // namespace

QString appFilePath(const QString& relativePath) {
    return programFolder() + relativePath;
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

void closeDatabaseConnections() {
    for (auto& [path, c] : kept())
        sqlite3_close_v2(c.db);
    kept().clear();
    checkedFiles().clear();
}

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

namespace Connection {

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

Handle open(const QString& path) {
    const QString key = keyOf(path);
    const std::optional<FileId> id = fileId(path);
    auto& map = kept();
    auto it = map.find(key);
    if (it != map.end()) {
        if (id && it->second.file == *id)
            return Handle{path, it->second.db, false};
        closeKept(key); // the file was removed or replaced meanwhile
    }
    bool ready = false;
    sqlite3* db = openKeyed(path, &ready, !isChecked(path));
    if (!ready)
        return Handle{path, db, true};
    markChecked(path);
    map[key] = Kept{db, fileId(path).value_or(FileId{}), false};
    return Handle{path, db, false};
}

void release(const Handle& handle, int lastCode) {
    if (handle.owned) {
        sqlite3_close_v2(handle.db);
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
        closeKept(keyOf(handle.path));
        break;
    default:
        break;
    }
}

sqlite3* openPrivate(const QString& path) {
    bool ready = false;
    sqlite3* db = openKeyed(path, &ready, !isChecked(path));
    if (!ready) {
        // A wrong key or a foreign file: report what the engine says.
        const QString text =
            errorDetail(db, QStringLiteral("Error executing SQL"), QStringLiteral("PRAGMA"));
        sqlite3_close_v2(db);
        fail(text);
    }
    return db;
}

bool extrasComplete(const QString& path) {
    auto it = kept().find(keyOf(path));
    return it != kept().end() && it->second.extrasComplete;
}

void setExtrasComplete(const QString& path) {
    auto it = kept().find(keyOf(path));
    if (it != kept().end())
        it->second.extrasComplete = true;
}

} // namespace Connection
