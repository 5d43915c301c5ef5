#pragma once

#include <QString>
#include <optional>

struct sqlite3;

// What the program keeps in the database beside the tables and view every
// client knows: the draw log (table tb_DrawLog) and the mark of a voided win
// (column VoidPrizeID of tb_Name), and a participant's group and tickets
// (columns GroupName and Tickets of tb_Name), and the groups a prize is
// limited to or leaves out (columns Groups and ExcludeGroups of tb_Prize). A file that lacks them
// gets them when it is first asked about; when that fails the program works without them.
struct DatabaseExtras {
    bool drawLog = false;
    bool voidMark = false;
    bool nameDetails = false;  // GroupName and Tickets
    bool replacements = false; // tb_Prize.Replacements
    bool prizeGroups = false;  // Groups and ExcludeGroups
    bool logReplaces = false;  // tb_DrawLog.Replaces
    QString error;             // the engine's reason when one of them could not be added
};

// The extras of the database file (relative to the program folder), set up
// at the first call for the file. Open and key errors are thrown as AppError.
DatabaseExtras databaseExtras(const QString& dbFile);

// Creates the data folder and the database (relative to the program folder)
// with its schema when the file is missing or empty. Throws AppError when
// that fails, and when an existing file cannot be read with the key.
void ensureDatabase(const QString& dbFile);
void ensureDatabase();

namespace Schema {

// What PRAGMA quick_check finds wrong with an open file; none when it passes,
// and none when the file cannot be read at all (a wrong key, a foreign
// file): the set-up that follows reports that.
std::optional<QString> quickCheckFailure(sqlite3* db);
// The message for a file that failed the check.
QString damagedFileText(const QString& path, const QString& findings);
// Indexes that keep name look-ups fast with many entries, added when no other
// program holds the file; a file without the tables simply gets none.
void addIndexes(sqlite3* db);

} // namespace Schema
