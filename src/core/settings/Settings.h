#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The configuration's keys (section "Main" of Data/Config.ini), each with the
// default every reader of it uses. The readers deliberately differ: the draw
// screen falls back on "Tahoma" where the settings window offers "宋体", and
// the prize list shows "desc" where the draw walks "asc".
namespace Settings {

enum class Reader { DrawScreen, PrizeList, SettingsWindow };

struct Key {
    QString name;
    QString drawScreen;     // the draw screen's default
    QString prizeList;      // the prize list's default (its three draw options only)
    QString settingsWindow; // the settings window's default (display keys only)
};

// Every key, in the order the settings window writes the display keys.
const QList<Key>& keys();
// The default `reader` uses for `key` (empty when it does not read the key).
QString defaultFor(const QString& key, Reader reader);

// A file that cannot be used reads like a missing one: every reader gets its
// default (never empty text, -1 or false in its place).
QString readText(const QString& key, Reader reader);
// Font sizes outside 1 to 1000 points and offsets beyond 100,000 pixels
// either way read as the default, like a value that is no number.
int readInteger(const QString& key, Reader reader);
bool readBool(const QString& key, Reader reader);
bool writeText(const QString& key, const QString& value);
bool writeBool(const QString& key, bool value);

// Why the configuration file cannot be used, as a message for the user;
// empty when it is fine or missing.
QString configFileProblem();

// The encoding of exported lists: `ExportEncoding` ("GBK" for spreadsheets
// on a Chinese Windows desktop), else the system's legacy code page ("UTF-8"
// on a UTF-8 locale). Tests may fix it with setExportCodec.
QByteArray exportCodec();
void setExportCodec(const QByteArray& codec);

// Key names.
inline const QString PrizeSort = QStringLiteral("PrizeSort");
inline const QString NotAllowRepeat = QStringLiteral("NotAllowRepeat");
inline const QString HidePrizeNameAndPic = QStringLiteral("HidePrizeNameAndPic");
inline const QString BackgroundPic = QStringLiteral("BackgroundPic");
inline const QString LuckyFont = QStringLiteral("LuckyFont");
inline const QString LuckyFontSize = QStringLiteral("LuckyFontSize");
inline const QString LuckyFontColor = QStringLiteral("LuckyFontColor");
inline const QString ExportEncoding = QStringLiteral("ExportEncoding");
// Colour of the winners when a round stops (the rolling names keep LuckyFontColor).
inline const QString LuckyWinnerColor = QStringLiteral("LuckyWinnerColor");
// Booleans: the screen masks phone and identity numbers, and the middle of names.
inline const QString MaskNumbers = QStringLiteral("MaskNumbers");
inline const QString MaskNames = QStringLiteral("MaskNames");
// Pixels per second at which the results scroll up the screen.
inline const QString ResultsScrollSpeed = QStringLiteral("ResultsScrollSpeed");
// The name of the screen the draw screen fills when a second one is
// connected (empty: the draw screen stays where it opens).
inline const QString AudienceScreen = QStringLiteral("AudienceScreen");
constexpr int kSlowestScroll = 10;
constexpr int kFastestScroll = 1000;

} // namespace Settings
