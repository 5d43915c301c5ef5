/*
 * Holds the table of configuration keys with each reader's default, and reads and writes them in
 * the "Main" section of the configuration file through the INI functions. Every read first looks
 * up the reader's default in the table, so a missing or unusable file gives that default. Integer
 * reads then replace out-of-range values with the default too. configFileProblem turns the file's
 * state into a message for the user. exportCodec chooses the export encoding from a test override,
 * then the ExportEncoding key, then the system codec.
 */
#include "core/settings/Settings.h"

#include "core/settings/IniFile.h"
#include "core/support/ProgramFolder.h"
#include "core/support/TextCodec.h"

#include <QDir>

namespace Settings {

const QList<Key>& keys() {
    // Built once on the first call, as a function-local static, and shared by every later call.
    static const QList<Key> table = [] {
        QList<Key> t{
            // Without the key the draw walks the prizes as the prize window
            // says it will: from the last prize up.
            {PrizeSort, QStringLiteral("desc"), QStringLiteral("desc"), QString()},
            {NotAllowRepeat, QStringLiteral("1"), QStringLiteral("1"), QString()},
            {HidePrizeNameAndPic, QStringLiteral("1"), QStringLiteral("1"), QString()},
            {BackgroundPic, QString(), QString(), QString()},
        };
        // Titles: the draw screen and the settings window differ in font and size.
        struct Title {
            QString prefix, text, color, screenSize, windowSize;
        };
        const Title titles[] = {
            {QStringLiteral("MainTitle"), QStringLiteral("Quorva抽奖软件"),
             QStringLiteral("clWhite"), QStringLiteral("35"), QStringLiteral("30")},
            {QStringLiteral("SubTitle"), QStringLiteral("抽奖仪式"), QStringLiteral("clYellow"),
             QStringLiteral("25"), QStringLiteral("25")},
        };
        // Each title adds eight keys: text, Font, FontSize, FontColor and four offsets. For
        // example, MainTitleFontSize defaults to 35 on the draw screen and 30 in the settings
        // window. The prize list column stays empty for all of them.
        for (const Title& title : titles) {
            t << Key{title.prefix, title.text, QString(), title.text};
            t << Key{title.prefix + QStringLiteral("Font"), QStringLiteral("Tahoma"), QString(),
                     QStringLiteral("宋体")};
            t << Key{title.prefix + QStringLiteral("FontSize"), title.screenSize, QString(),
                     title.windowSize};
            t << Key{title.prefix + QStringLiteral("FontColor"), title.color, QString(),
                     title.color};
            for (const char* side : {"Top", "Bottom", "Left", "Right"})
                t << Key{title.prefix + QLatin1String(side), QStringLiteral("0"), QString(),
                         QStringLiteral("0")};
        }
        t << Key{LuckyFont, QStringLiteral("Tahoma"), QString(), QStringLiteral("宋体")};
        t << Key{LuckyFontSize, QStringLiteral("35"), QString(), QStringLiteral("30")};
        t << Key{LuckyFontColor, QStringLiteral("clYellow"), QString(), QStringLiteral("clYellow")};
        // The stage: winners' colour (white: apart from the yellow of the
        // rolling names, and readable on the red background), masking, scrolling.
        t << Key{LuckyWinnerColor, QStringLiteral("clWhite"), QString(), QStringLiteral("clWhite")};
        t << Key{MaskNumbers, QStringLiteral("0"), QString(), QStringLiteral("0")};
        t << Key{MaskNames, QStringLiteral("0"), QString(), QStringLiteral("0")};
        t << Key{ResultsScrollSpeed, QStringLiteral("250"), QString(), QStringLiteral("250")};
        t << Key{AudienceScreen, QString(), QString(), QString()};
        // Not shown in any window: set by hand in the file.
        t << Key{ExportEncoding, QString(), QString(), QString()};
        return t;
    }();
    return table;
}

// Names match without letter case, as the INI file does. An unknown key, or a reader whose column
// is empty, gives empty text.
QString defaultFor(const QString& key, Reader reader) {
    for (const Key& k : keys()) {
        if (k.name.compare(key, Qt::CaseInsensitive) != 0)
            continue;
        switch (reader) {
        case Reader::DrawScreen:
            return k.drawScreen;
        case Reader::PrizeList:
            return k.prizeList;
        case Reader::SettingsWindow:
            return k.settingsWindow;
        }
    }
    return QString();
}

QString readText(const QString& key, Reader reader) {
    return iniReadString(kMainSection, key, defaultFor(key, reader), kConfigFile);
}

namespace {
// The values a number key may sensibly hold; anything else reads as the
// default. Sizes in points, offsets in pixels: far beyond any screen, yet
// small enough that adding them to a screen position cannot overflow.
bool inRange(const QString& key, int value) {
    // FontSize is tested before the sides, so "LuckyFontSize" is ranged as a size. A side key such
    // as "MainTitleLeft" falls to the offset rule.
    if (key.endsWith(QLatin1String("FontSize"), Qt::CaseInsensitive))
        return value >= 1 && value <= 1000;
    if (key.compare(ResultsScrollSpeed, Qt::CaseInsensitive) == 0)
        return value >= kSlowestScroll && value <= kFastestScroll;
    for (const char* side : {"Top", "Bottom", "Left", "Right"})
        if (key.endsWith(QLatin1String(side), Qt::CaseInsensitive))
            return value >= -100000 && value <= 100000;
    // Keys with no rule accept any integer.
    return true;
}
} // namespace

int readInteger(const QString& key, Reader reader) {
    // An empty default converts to 0 through toInt. For example, ResultsScrollSpeed=5 on the draw
    // screen is below kSlowestScroll, so it reads as 250.
    const int defaultValue = defaultFor(key, reader).toInt();
    const int value = iniReadInteger(kMainSection, key, defaultValue, kConfigFile);
    return inRange(key, value) ? value : defaultValue;
}

bool readBool(const QString& key, Reader reader) {
    // The defaults "1" and "0" become true and false; an empty default becomes false.
    return iniReadBool(kMainSection, key, defaultFor(key, reader).toInt() != 0, kConfigFile);
}

bool writeText(const QString& key, const QString& value) {
    return iniWriteString(kMainSection, key, value, kConfigFile);
}

bool writeBool(const QString& key, bool value) {
    return iniWriteBool(kMainSection, key, value, kConfigFile);
}

QString configFileProblem() {
    QString what;
    switch (iniFileState(kConfigFile)) {
    // A missing file only means defaults are used, so the user gets no message for it.
    case IniFileState::Missing:
    case IniFileState::Ok:
        return QString();
    case IniFileState::Folder:
        what = QStringLiteral("是一个文件夹，无法读取");
        break;
    case IniFileState::Unreadable:
        what = QStringLiteral("无法读取（没有读取权限或读取出错）");
        break;
    case IniFileState::NotText:
        what = QStringLiteral("不是文本文件");
        break;
    case IniFileState::TooLarge:
        what = QStringLiteral("大于 1 MB，不是本程序的配置文件");
        break;
    }
    // The message gives the full path in the platform's separators and says that changes cannot be
    // saved.
    return QStringLiteral("配置文件 ") + QDir::toNativeSeparators(programFolder() + kConfigFile) +
           QStringLiteral(" ") + what +
           QStringLiteral("。\n本次抽奖使用默认设置，"
                          "设置的修改也无法保存。请修复或删除该文件后重新启动程序。");
}

namespace {
QByteArray& exportCodecOverride() {
    // Empty means no override is set.
    static QByteArray codec;
    return codec;
}
} // namespace

QByteArray exportCodec() {
    if (!exportCodecOverride().isEmpty())
        return exportCodecOverride();
    // The draw screen's default for ExportEncoding is empty, so a missing or blank key falls
    // through to the system codec.
    const QString configured = readText(ExportEncoding, Reader::DrawScreen).trimmed();
    if (!configured.isEmpty())
        return configured.toLatin1();
    return TextCodec::systemCodec();
}

void setExportCodec(const QByteArray& codec) {
    // Passing an empty array clears the override, so the configured key and the system codec apply
    // again.
    exportCodecOverride() = codec;
}

} // namespace Settings
