#pragma once

#include <QString>

// The configuration file every caller uses, relative to the program folder.
inline const QString kConfigFile = QStringLiteral("Data/Config.ini");
inline const QString kMainSection = QStringLiteral("Main");

// INI access that keeps the file as it is: section and key names match
// without letter case, a write changes (or adds) one line and leaves every
// other line, comment and unknown key untouched. Each call reads the file
// afresh, so every read sees every earlier write.
QString iniReadString(const QString& section, const QString& key, const QString& defaultValue,
                      const QString& fileName);
int iniReadInteger(const QString& section, const QString& key, int defaultValue,
                   const QString& fileName);
bool iniReadBool(const QString& section, const QString& key, bool defaultValue,
                 const QString& fileName);
bool iniWriteString(const QString& section, const QString& key, const QString& value,
                    const QString& fileName);
bool iniWriteBool(const QString& section, const QString& key, bool value, const QString& fileName);

// Integer text as the configuration holds it: decimal with an optional minus,
// or hexadecimal after "$" or "0x". Returns false for anything else.
bool parseIniInteger(const QString& text, int* value);
