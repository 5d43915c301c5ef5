#include "core/settings/Settings.h"

#include "core/settings/IniFile.h"
#include "core/support/TextCodec.h"

namespace Settings {

const QList<Key>& keys() {
    static const QList<Key> table = [] {
        QList<Key> t{
            {PrizeSort, QStringLiteral("asc"), QStringLiteral("desc"), QString()},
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
        // Not shown in any window: set by hand in the file.
        t << Key{ExportEncoding, QString(), QString(), QString()};
        return t;
    }();
    return table;
}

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

int readInteger(const QString& key, Reader reader) {
    return iniReadInteger(kMainSection, key, defaultFor(key, reader).toInt(), kConfigFile);
}

bool readBool(const QString& key, Reader reader) {
    return iniReadBool(kMainSection, key, defaultFor(key, reader).toInt() != 0, kConfigFile);
}

bool writeText(const QString& key, const QString& value) {
    return iniWriteString(kMainSection, key, value, kConfigFile);
}

bool writeBool(const QString& key, bool value) {
    return iniWriteBool(kMainSection, key, value, kConfigFile);
}

namespace {
QByteArray& exportCodecOverride() {
    static QByteArray codec;
    return codec;
}
} // namespace

QByteArray exportCodec() {
    if (!exportCodecOverride().isEmpty())
        return exportCodecOverride();
    const QString configured = readText(ExportEncoding, Reader::DrawScreen).trimmed();
    if (!configured.isEmpty())
        return configured.toLatin1();
    return TextCodec::systemCodec();
}

void setExportCodec(const QByteArray& codec) {
    exportCodecOverride() = codec;
}

} // namespace Settings
