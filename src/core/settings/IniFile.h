#pragma once

#include <QList>
#include <QString>
#include <utility>

// The configuration file every caller uses, relative to the program folder.
inline const QString kConfigFile = QStringLiteral("Data/Config.ini");
inline const QString kMainSection = QStringLiteral("Main");

// INI access that keeps the file as it is: section and key names match
// without letter case, a write changes (or adds) one line and leaves every
// other byte of the file untouched. Each call reads the file afresh, so every
// read sees every earlier write.
//
// Encodings: a byte-order mark decides (UTF-8, UTF-16 LE or BE) and is kept.
// Without one, valid UTF-8 is UTF-8; a file whose non-ASCII lines are mostly
// not UTF-8 is a legacy GBK file; otherwise it is UTF-8 with a few damaged
// lines, each of which reads with U+FFFD where its bad bytes are. New lines
// are written in the file's encoding (a GBK file that cannot hold a value
// becomes UTF-8, unless it has undecodable bytes that would be lost).
//
// A read that cannot use the file (see IniFileState) gives the caller's
// default, exactly as for a missing file; a write to it fails and leaves it
// as it is.
QString iniReadString(const QString& section, const QString& key, const QString& defaultValue,
                      const QString& fileName);
int iniReadInteger(const QString& section, const QString& key, int defaultValue,
                   const QString& fileName);
bool iniReadBool(const QString& section, const QString& key, bool defaultValue,
                 const QString& fileName);
bool iniWriteString(const QString& section, const QString& key, const QString& value,
                    const QString& fileName);
bool iniWriteBool(const QString& section, const QString& key, bool value, const QString& fileName);
// Writes the entries in order, as that many single writes would, but puts
// the file on the disk once. Returns how many were written: all of them, or
// the index of the first that could not be (those before it are written).
int iniWriteStrings(const QString& section, const QList<std::pair<QString, QString>>& entries,
                    const QString& fileName);

enum class IniFileState {
    Missing,
    Ok,
    Folder,     // a folder stands where the file should be
    Unreadable, // no permission, not a regular file, or a read error
    NotText,    // holds NUL characters: not a text file (or UTF-16 without a mark)
    TooLarge,   // larger than kMaxIniFileSize
};
constexpr qint64 kMaxIniFileSize = 1024 * 1024;
// What a read of `fileName` would find, without changing anything.
IniFileState iniFileState(const QString& fileName);

// Integer text as the configuration holds it: decimal with an optional minus,
// or hexadecimal after "$" or "0x". Returns false for anything else.
bool parseIniInteger(const QString& text, int* value);
