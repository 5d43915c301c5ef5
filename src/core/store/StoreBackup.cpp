/*
 * Copies the encrypted data file to and from other files through SQLite's online backup API.
 * backupTo writes the data file's pages into a keyed ".part" file beside the target, renames that
 * file into place only once the copy is closed, and logs the event when a draw log exists.
 * backupFileProblem vets a file before a restore: it must exist, must not be the data file, must
 * open with the same key, must hold tb_Prize, tb_Name and vb_Prize_HadNum, and must pass a quick
 * integrity check. restoreFrom runs that check and keeps a dated copy of the current data through
 * the same writeCopy path. It then copies the backup's pages over the open data file, closes the
 * kept connections so they reread the new content, and logs the restore in the restored data.
 */
#include "core/store/Connection.h"
#include "core/store/Schema.h"
#include "core/store/Store.h"
#include "core/store/StoreSupport.h"
#include "core/support/AppError.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

using namespace StoreSupport;

namespace {

// The texts written to the draw log's Event column for a backup and for a restore.
const QString kEventBackup = QStringLiteral("备份数据");
const QString kEventRestore = QStringLiteral("恢复数据");

// How long a copy waits, in all, while another program writes the file.
constexpr int kCopyWaitMs = 10000;
// A busy copy sleeps this long between attempts, so the 10000 ms budget allows at most 500 sleeps
// before the last try.
constexpr int kCopyRetryMs = 20;

// Only failures are built here; a default-constructed StatementResult is the success that
// copyPages returns.
StatementResult failure(const QString& text) {
    return StatementResult{false, text};
}

QString engineText(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Copies every page of `from` into `to` as one unit, the engine's way: the
// source is read under its read lock, so the copy is what was committed at
// one moment, whatever another connection is recording meanwhile.
StatementResult copyPages(sqlite3* from, sqlite3* to) {
    // The target is the first argument: pages flow from `from` into `to`'s main database. A null
    // handle means the engine refused to start, and the reason sits on the target connection.
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup)
        return failure(engineText(to));
    int rc = SQLITE_OK;
    // With -1, each step tries to copy every remaining page at once. BUSY or LOCKED from another
    // connection is retried until the sleeps add up to kCopyWaitMs; any other code, DONE included,
    // ends the loop.
    for (int waited = 0;;) {
        rc = sqlite3_backup_step(backup, -1);
        if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || waited >= kCopyWaitMs)
            break;
        sqlite3_sleep(kCopyRetryMs);
        waited += kCopyRetryMs;
    }
    // The backup object is freed whether or not the copy reached DONE, before rc is judged.
    sqlite3_backup_finish(backup);
    if (rc == SQLITE_DONE)
        return StatementResult{};
    // The & 0xff mask drops the extended bits, so sqliteCodeText receives the primary result code.
    return failure(sqliteCodeText(rc & 0xff) + QStringLiteral(": ") + engineText(to));
}

// A new file at `path`, keyed like the data file; null with `error` set when
// it cannot be made.
sqlite3* openKeyedTarget(const QString& path, QString* error) {
    sqlite3* db = nullptr;
    // A failed open may still return a handle that carries the message, so the message is taken
    // from it when present. The handle is then closed either way; sqlite3_close_v2 accepts null.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr) != SQLITE_OK) {
        *error = db ? engineText(db) : QStringLiteral("unknown error");
        sqlite3_close_v2(db);
        return nullptr;
    }
    // The new file takes the data file's key, so backupFileProblem and restoreFrom can later open
    // it with databaseKey.
    const QByteArray key = databaseKey();
    if (sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK) {
        *error = engineText(db);
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

// Writes a copy of `from` to `target` through a file beside it, which
// takes the target's name only once complete: a failed copy leaves no half file.
StatementResult writeCopy(sqlite3* from, const QString& target) {
    // A part file left by an earlier failed run is removed first, so the keyed open starts from a
    // new file.
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    QString error;
    sqlite3* to = openKeyedTarget(part, &error);
    if (!to)
        return failure(error);
    StatementResult r = copyPages(from, to);
    // A failed close counts only when the copy itself succeeded, so it never hides the copy's own
    // error.
    if (sqlite3_close(to) != SQLITE_OK && r)
        r = failure(engineText(to));
    // The part file takes the target's name only after it is complete and closed; a failed rename
    // reports errno's text.
    if (r && std::rename(QFile::encodeName(part).constData(),
                         QFile::encodeName(target).constData()) != 0)
        r = failure(QString::fromLocal8Bit(std::strerror(errno)));
    // On any failure the part file goes, so no half copy stays beside the target.
    if (!r)
        QFile::remove(part);
    return r;
}

// Looks up a table or view in sqlite_master. `code` becomes SQLITE_OK whenever the query ran,
// found or not, and the engine's code otherwise. This lets the caller tell an unreadable or
// damaged file from one that merely lacks the object.
bool hasObject(sqlite3* db, const char* type, const char* name, int* code) {
    sqlite3_stmt* st = nullptr;
    bool found = false;
    *code = sqlite3_prepare_v2(db, "select 1 from sqlite_master where type = ? and name = ?", -1,
                               &st, nullptr);
    if (*code == SQLITE_OK) {
        sqlite3_bind_text(st, 1, type, -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, name, -1, SQLITE_STATIC);
        const int rc = sqlite3_step(st);
        found = rc == SQLITE_ROW;
        *code = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    // Runs even when prepare failed; st is then null, which sqlite3_finalize accepts.
    sqlite3_finalize(st);
    return found;
}

} // namespace

StatementResult Store::backupTo(const QString& target) const {
    const QString path = appFilePath(m_file);
    // Comparing absolute paths refuses a target that is the data file itself.
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(path).absoluteFilePath())
        return failure(QStringLiteral("不能把数据备份到数据文件自身。"));
    StatementResult r;
    try {
        const Connection::Handle source = Connection::open(path);
        r = writeCopy(source.db, target);
        // The source connection is handed back with SQLITE_OK after a good copy, and with the
        // engine's error code otherwise.
        Connection::release(source, r ? SQLITE_OK : sqlite3_errcode(source.db));
    } catch (const AppError& e) {
        return failure(e.message());
    }
    // The log row is written only after a successful copy, so the copy never holds its own backup
    // event.
    if (r && databaseExtras(m_file).drawLog)
        run({logStatement(kEventBackup, QString(), QString(), QDir::toNativeSeparators(target))});
    return r;
}

std::optional<QString> Store::backupFileProblem(const QString& file) const {
    const QFileInfo info(file);
    if (!info.isFile())
        return QStringLiteral("文件“") + QDir::toNativeSeparators(file) +
               QStringLiteral("”不存在或不是文件。");
    // Canonical paths resolve links and relative parts, so the data file is recognised even when
    // it is chosen by another path.
    if (info.canonicalFilePath() == QFileInfo(appFilePath(m_file)).canonicalFilePath())
        return QStringLiteral("所选文件就是当前的数据文件。");
    const QString notOurs = QStringLiteral("文件“") + QDir::toNativeSeparators(file) +
                            QStringLiteral("”不是本程序用同一密钥加密的数据文件（可能是其他文件、"
                                           "未加密的数据库或用其他密钥加密的数据库）。");
    sqlite3* db = nullptr;
    // The guard closes the read-only handle on every return below, including the handle a failed
    // open leaves behind.
    auto close = qScopeGuard([&db] { sqlite3_close_v2(db); });
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return notOurs;
    const QByteArray key = databaseKey();
    if (sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK)
        return notOurs;
    int code = SQLITE_OK;
    // The && chain stops at the first missing object, leaving in `code` the result of the last
    // lookup that ran.
    const bool tables = hasObject(db, "table", "tb_Prize", &code) &&
                        hasObject(db, "table", "tb_Name", &code) &&
                        hasObject(db, "view", "vb_Prize_HadNum", &code);
    // Every extended corrupt code reduces to SQLITE_CORRUPT under the mask, so any of them gives
    // the damaged-file message instead of the not-ours one.
    if ((code & 0xff) == SQLITE_CORRUPT)
        return QStringLiteral("文件“") + QDir::toNativeSeparators(file) +
               QStringLiteral("”已损坏，不能用来恢复。");
    if (code != SQLITE_OK || !tables)
        return notOurs;
    // A file with all three objects is still refused when the quick check fails, and the check's
    // own text follows after a line break.
    if (const std::optional<QString> damage = Schema::quickCheckFailure(db))
        return QStringLiteral("文件“") + QDir::toNativeSeparators(file) +
               QStringLiteral("”已损坏（完整性检查未通过），不能用来恢复。\r") + *damage;
    return std::nullopt;
}

StatementResult Store::restoreFrom(const QString& backup, QString* keptAs) {
    if (const std::optional<QString> problem = backupFileProblem(backup))
        return failure(*problem);
    const QString path = appFilePath(m_file);
    const QFileInfo info(path);
    // The kept name is <base>_恢复前_yyyy-MM-dd_HHmmss.<suffix> in the data file's folder, so
    // repeated restores keep separate copies.
    const QString kept =
        info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
        QStringLiteral("_恢复前_") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HHmmss")) +
        QLatin1Char('.') + info.suffix();
    sqlite3* from = nullptr;
    auto close = qScopeGuard([&from] { sqlite3_close_v2(from); });
    StatementResult r;
    try {
        // One connection to the current data serves both the kept copy and the page copy, so the
        // kept copy is exactly what is about to be replaced.
        const Connection::Handle current = Connection::open(path);
        // The data replaced stays beside it, dated, before anything changes.
        r = writeCopy(current.db, kept);
        if (r) {
            // The backup is opened read-only and keyed like the data file; a failure here leaves
            // the current data untouched.
            if (sqlite3_open_v2(backup.toUtf8().constData(), &from, SQLITE_OPEN_READONLY,
                                nullptr) != SQLITE_OK ||
                sqlite3_key(from, databaseKey().constData(), int(databaseKey().size())) !=
                    SQLITE_OK)
                r = failure(engineText(from));
            else
                r = copyPages(from, current.db); // all of it or, on failure, nothing
        }
        Connection::release(current, r ? SQLITE_OK : sqlite3_errcode(current.db));
    } catch (const AppError& e) {
        r = failure(e.message());
    }
    if (!r) {
        // Only a leftover part file is removed: when the kept copy was complete but the restore
        // failed afterwards, the kept copy stays.
        QFile::remove(kept + QStringLiteral(".part"));
        return r;
    }
    // Every kept connection starts afresh on the new content; a backup made by
    // an older build gets what it lacks.
    closeDatabaseConnections();
    // The restore event goes into the restored data, and only when that data has a draw log.
    if (databaseExtras(m_file).drawLog)
        run({logStatement(kEventRestore, QString(), QString(), QDir::toNativeSeparators(backup))});
    // keptAs may be null, and it is filled only after a successful restore.
    if (keptAs)
        *keptAs = kept;
    return r;
}
