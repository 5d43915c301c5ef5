#include "core/store/Schema.h"

#include "core/store/Connection.h"
#include "core/support/AppError.h"
#include "core/support/AsciiText.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <sqlite3.h>

namespace {

using Connection::errorDetail;

const char kNameIndexes[] =
    "CREATE INDEX IF NOT EXISTS ix_tb_Name_LowerTitle ON tb_Name(Lower(Title));"
    "CREATE INDEX IF NOT EXISTS ix_tb_Name_Title ON tb_Name(Title);"
    "CREATE INDEX IF NOT EXISTS ix_tb_Name_PrizeID ON tb_Name(PrizeID);";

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

// Finds the entries of a prize's groups without reading the whole list (the
// column comes with the extras, so a file that lacks it simply gets none).
const char kGroupIndex[] = "CREATE INDEX IF NOT EXISTS ix_tb_Name_GroupName ON tb_Name(GroupName);";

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
// An open commitment of the verifiable draw (one row) and its events.
const char kVerifySchema[] =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS tb_VerifyCommit ("
    " id INTEGER PRIMARY KEY CHECK (id = 1), Secret TEXT, CommitHash TEXT, Card TEXT,"
    " Roster TEXT, Prizes TEXT, Entropy TEXT, DrawCount INTEGER, MadeAt TEXT);"
    "CREATE TABLE IF NOT EXISTS tb_VerifyEvent (id INTEGER PRIMARY KEY AUTOINCREMENT, Event TEXT);"
    "COMMIT;";
// A replacement's row names the voided winner it replaces.
const char kLogReplacesSchema[] = "ALTER TABLE tb_DrawLog ADD COLUMN Replaces TEXT";
const char kVoidMarkSchema[] = "ALTER TABLE tb_Name ADD COLUMN VoidPrizeID INTEGER";
const char kGroupSchema[] = "ALTER TABLE tb_Name ADD COLUMN GroupName TEXT";
const char kTicketsSchema[] = "ALTER TABLE tb_Name ADD COLUMN Tickets INTEGER";
// The places of a prize freed by voids and not yet drawn again.
const char kReplacementsSchema[] = "ALTER TABLE tb_Prize ADD COLUMN Replacements INTEGER";
// Group names one per line; empty or NULL: no limit.
const char kPrizeGroupsSchema[] = "ALTER TABLE tb_Prize ADD COLUMN Groups TEXT";
const char kPrizeExcludeSchema[] = "ALTER TABLE tb_Prize ADD COLUMN ExcludeGroups TEXT";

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
    if (hasTable(db, "tb_DrawLog") && !hasColumn(db, "tb_DrawLog", "Replaces"))
        run(kLogReplacesSchema);
    if (!hasColumn(db, "tb_Name", "VoidPrizeID"))
        run(kVoidMarkSchema);
    if (!hasColumn(db, "tb_Name", "GroupName"))
        run(kGroupSchema);
    if (!hasColumn(db, "tb_Name", "Tickets"))
        run(kTicketsSchema);
    if (hasColumn(db, "tb_Name", "GroupName"))
        sqlite3_exec(db, kGroupIndex, nullptr, nullptr, nullptr);
    if (!hasTable(db, "tb_VerifyEvent"))
        run(kVerifySchema);
    const bool prizeTable = hasTable(db, "tb_Prize");
    if (prizeTable && !hasColumn(db, "tb_Prize", "Replacements"))
        run(kReplacementsSchema);
    if (prizeTable && !hasColumn(db, "tb_Prize", "Groups"))
        run(kPrizeGroupsSchema);
    if (prizeTable && !hasColumn(db, "tb_Prize", "ExcludeGroups"))
        run(kPrizeExcludeSchema);
    e.prizeGroups = prizeTable && hasColumn(db, "tb_Prize", "Groups") &&
                    hasColumn(db, "tb_Prize", "ExcludeGroups");
    e.drawLog = hasTable(db, "tb_DrawLog");
    e.logReplaces = e.drawLog && hasColumn(db, "tb_DrawLog", "Replaces");
    e.nameDetails = hasColumn(db, "tb_Name", "GroupName") && hasColumn(db, "tb_Name", "Tickets");
    e.voidMark = hasColumn(db, "tb_Name", "VoidPrizeID");
    e.replacements = hasColumn(db, "tb_Prize", "Replacements");
    // "IF NOT EXISTS" passes over a view or index of that name without a word.
    if (!e.drawLog && e.error.isEmpty())
        e.error = QStringLiteral("The name tb_DrawLog is taken by an object that is no table");
    return e;
}

bool complete(const DatabaseExtras& e) {
    return e.drawLog && e.logReplaces && e.voidMark && e.nameDetails && e.replacements &&
           e.prizeGroups;
}

} // namespace

namespace Schema {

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

QString damagedFileText(const QString& path, const QString& findings) {
    return QStringLiteral("数据文件“") + path +
           QStringLiteral("”已损坏（完整性检查未通过），程序不会读写它，以免损坏扩大。"
                          "请关闭程序，用备份替换该文件后再启动。\r") +
           findings;
}

void addIndexes(sqlite3* db) {
    // Waiting for a lock once per index would hold the start up for many
    // seconds: when another program holds the file they come at a later opening.
    sqlite3_busy_timeout(db, 0);
    sqlite3_exec(db, kNameIndexes, nullptr, nullptr, nullptr);
    sqlite3_exec(db, kGroupIndex, nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, kBusyWaitMs);
}

} // namespace Schema

DatabaseExtras databaseExtras(const QString& dbFile) {
    const QString path = appFilePath(dbFile);
    const Connection::Handle c = Connection::open(path);
    if (c.owned) {
        // A connection that could not be set up for reuse (a wrong key, a
        // foreign file, another program holding it): with a wrong key the
        // tables are not even readable and every statement reports that
        // itself; a file held elsewhere says why the extras are missing.
        const DatabaseExtras e = setUpExtras(c.db);
        Connection::release(c, SQLITE_OK);
        return e;
    }
    if (Connection::extrasComplete(path)) {
        DatabaseExtras all;
        all.drawLog = all.logReplaces = all.voidMark = all.nameDetails = all.replacements =
            all.prizeGroups = true;
        return all;
    }
    // Only a complete set-up is remembered; after a failure (the file locked
    // by another client, say) the next call tries again.
    const DatabaseExtras e = setUpExtras(c.db);
    if (complete(e))
        Connection::setExtrasComplete(path);
    return e;
}

void ensureDatabase() {
    ensureDatabase(kDatabaseFile);
}

void ensureDatabase(const QString& dbFile) {
    const QString path = appFilePath(dbFile);
    QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        throw AppError(QStringLiteral("Cannot create the data folder \"") + info.absolutePath() +
                       QLatin1Char('"'));
    if (info.isDir())
        throw AppError(QStringLiteral("数据文件“") + path +
                       QStringLiteral("”是一个文件夹，不是数据文件。请把它移走或改名，"
                                      "放入数据文件后再启动程序。"));
    if (info.exists() && info.size() > 0) {
        // A file holding no table or view at all is a new database too (a
        // statement run while the file was missing leaves such a file).
        const Connection::Handle probe = Connection::open(path);
        sqlite3_stmt* st = nullptr;
        bool empty = false;
        int rc =
            sqlite3_prepare_v2(probe.db, "select count(*) from sqlite_master", -1, &st, nullptr);
        if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW)
            empty = sqlite3_column_int(st, 0) == 0;
        const int code = sqlite3_errcode(probe.db) & 0xff;
        sqlite3_finalize(st);
        Connection::release(probe, SQLITE_OK);
        // A file the key does not open is told at once, and left as it is.
        if (rc != SQLITE_ROW && code == SQLITE_NOTADB)
            throw AppError(QStringLiteral("数据文件“") + path +
                           QStringLiteral("”无法读取：它不是用本程序的密钥加密的数据库"
                                          "（可能是未加密的文件，或用其他密钥加密）。"
                                          "程序不会改动它；请换回本程序的数据文件后再启动。"));
        if (!empty)
            return;
    }
    const Connection::Handle c = Connection::open(path);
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
    int rc = sqlite3_exec(c.db, schema.constData(), nullptr, nullptr, nullptr);
    QString text;
    if (rc != SQLITE_OK) {
        text = errorDetail(c.db, QStringLiteral("Error executing SQL"), QString::fromUtf8(schema));
        sqlite3_exec(c.db, "ROLLBACK;", nullptr, nullptr, nullptr);
    } else {
        setUpExtras(c.db);
    }
    Connection::release(c, rc);
    if (rc != SQLITE_OK)
        throw AppError(text);
}
