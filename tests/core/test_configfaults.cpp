/*
 * Checks how the settings layer handles config files that are damaged, oddly encoded, unusable or
 * unwritable in the test environment's data folder. Each slot makes a TestEnv and writes raw bytes
 * to Config.ini with writeBytes. It then checks, in order, iniFileState,
 * Settings::configFileProblem, the readers and the writers, and compares the file's bytes
 * afterwards with fileBytes. The data-driven slots build their rows in the matching _data
 * function, and QtTest runs the paired slot once per row. The encoding helpers make both the input
 * bytes and the expected bytes, so every row compares like with like.
 */
#include "CoreTestSupport.h"

#include "core/settings/IniFile.h"
#include "core/settings/Settings.h"
#include "core/support/ProgramFolder.h"
#include "core/support/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

using Settings::Reader;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file and an empty file
// compare the same; tests that must tell them apart use QFile::exists.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

// On failure the QtTest macros record the failure and return only from this helper, so the calling
// slot keeps running after a failed write.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The encoder is built with default flags, which write no byte order mark; rows that need a mark
// prepend it by hand.
QByteArray utf16(const QString& text, QStringEncoder::Encoding encoding) {
    QStringEncoder enc(encoding);
    return enc.encode(text);
}

QByteArray utf8(const QString& text) {
    return text.toUtf8();
}

// Goes through TextCodec so the legacy-encoded input and the expected output come from the same
// conversion.
QByteArray gbk(const QString& text) {
    return TextCodec::encode(text, "GBK");
}

// Builds the exact start message for an unusable file: the fixed lead-in, the native-separator
// path of Data/Config.ini under programFolder(), the per-fault text, and the fixed closing
// sentences; the comparison is character for character.
QString problemText(const QString& what) {
    return QStringLiteral("配置文件 ") +
           QDir::toNativeSeparators(programFolder() + QStringLiteral("Data/Config.ini")) + " " +
           what +
           QStringLiteral("。\n本次抽奖使用默认设置，设置的修改也无法保存。"
                          "请修复或删除该文件后重新启动程序。");
}

// Every reader gets the default it uses when the file is missing.
void verifyEveryReaderGetsItsDefault() {
    // Each key listed by Settings::keys carries separate defaults for the draw screen and the
    // settings window, and both readers must return their own one.
    for (const Settings::Key& key : Settings::keys()) {
        QCOMPARE(Settings::readText(key.name, Reader::DrawScreen), key.drawScreen);
        QCOMPARE(Settings::readText(key.name, Reader::SettingsWindow), key.settingsWindow);
    }
    // Defaults that keys() does not cover are checked one by one per reader: the prize list sort,
    // the two booleans that default to true, and the font size 35 and top offset 0 of the main
    // title.
    QCOMPARE(Settings::readText(Settings::PrizeSort, Reader::PrizeList), QStringLiteral("desc"));
    QCOMPARE(Settings::readBool(Settings::NotAllowRepeat, Reader::DrawScreen), true);
    QCOMPARE(Settings::readBool(Settings::NotAllowRepeat, Reader::PrizeList), true);
    QCOMPARE(Settings::readBool(Settings::HidePrizeNameAndPic, Reader::DrawScreen), true);
    QCOMPARE(Settings::readInteger(QStringLiteral("MainTitleFontSize"), Reader::DrawScreen), 35);
    QCOMPARE(Settings::readInteger(QStringLiteral("MainTitleTop"), Reader::DrawScreen), 0);
}

bool runningAsRoot() {
    return geteuid() == 0; // permissions do not stop the superuser
}

// Rows carry the fault as an int column, and the slot compares it back against these values in its
// switch.
enum Fault { Folder, Garbage, TenMegabytes, Utf16WithoutMark, NulInText, Pipe, NoReadPermission };

} // namespace

class TestConfigFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A write changes its one line (and adds a missing key in the file's own
    // encoding); every other byte stays, the mark and damaged bytes included.
    void encodingsAreReadAndKeptByteForByte_data() {
        // before is the file before any write; after is the exact file expected once both writes
        // in the slot are done.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("title");

        // The base holds a comment line, a Main section with a spaced "PrizeSort = asc", and a
        // second section with its own PrizeSort that must stay untouched; the writes turn the
        // spaced line into "PrizeSort=desc" and insert LuckyFont as the last Main line, before the
        // blank line.
        const QString b =
            QStringLiteral("; 年会配置\r\n[Main]\r\nMainTitle=年会抽奖\r\nPrizeSort = asc\r\n"
                           "\r\n[其他]\r\nPrizeSort=其他\r\n");
        const QString a =
            QStringLiteral("; 年会配置\r\n[Main]\r\nMainTitle=年会抽奖\r\nPrizeSort=desc\r\n"
                           "LuckyFont=宋体\r\n\r\n[其他]\r\nPrizeSort=其他\r\n");
        // LF-only copies let some rows check that the writer keeps the file's own line endings
        // instead of forcing CRLF.
        QString bLf = b, aLf = a;
        bLf.replace("\r\n", "\n");
        aLf.replace("\r\n", "\n");
        const QString title = QStringLiteral("年会抽奖");

        // The mark is prepended by hand because utf16() emits none; the expected bytes keep it in
        // front.
        QTest::newRow("UTF-16 LE with mark")
            << "\xFF\xFE" + utf16(b, QStringEncoder::Utf16LE)
            << "\xFF\xFE" + utf16(a, QStringEncoder::Utf16LE) << title;
        QTest::newRow("UTF-16 BE with mark, LF")
            << "\xFE\xFF" + utf16(bLf, QStringEncoder::Utf16BE)
            << "\xFE\xFF" + utf16(aLf, QStringEncoder::Utf16BE) << title;
        QTest::newRow("UTF-8 with mark")
            << "\xEF\xBB\xBF" + utf8(b) << "\xEF\xBB\xBF" + utf8(a) << title;
        QTest::newRow("UTF-8") << utf8(bLf) << utf8(aLf) << title;
        QTest::newRow("GBK") << gbk(b) << gbk(a) << title;

        // One stray byte in a comment: the file stays UTF-8, the byte stays.
        const auto strayInComment = [](QByteArray bytes) {
            // The stray byte is put at the same place in both before and after, so the comparison
            // proves the writer carried it over unchanged.
            return bytes.replace(utf8("年会配置"), utf8("年会") + "\xFF" + utf8("配置"));
        };
        QTest::newRow("UTF-8, stray byte in a comment")
            << strayInComment(utf8(b)) << strayInComment(utf8(a)) << title;
        // In the title itself: the rest of the title still reads right.
        const auto strayInTitle = [](QByteArray bytes) {
            // A lone 0x80 cannot start a UTF-8 sequence, so the title decodes with U+FFFD in its
            // place while the raw byte itself must survive the writes.
            return bytes.replace(utf8("年会抽奖"), utf8("年会") + "\x80" + utf8("抽奖"));
        };
        QTest::newRow("UTF-8, stray byte in the title")
            << strayInTitle(utf8(b)) << strayInTitle(utf8(a)) << QStringLiteral("年会\uFFFD抽奖");
        // A legacy file with a byte no code page knows keeps it too.
        const auto badGbk = [](QByteArray bytes) {
            // Same trace for the legacy encoding: the undecodable byte sits inside the comment and
            // must still be there after both writes.
            return bytes.replace(gbk("年会配置"), gbk("年会") + "\xFF" + gbk("配置"));
        };
        QTest::newRow("GBK, undecodable byte") << badGbk(gbk(b)) << badGbk(gbk(a)) << title;
    }
    void encodingsAreReadAndKeptByteForByte() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QString, title);
        TestEnv env;
        writeBytes(env.configPath(), before);
        // The file counts as usable, so there is no start message for it.
        QCOMPARE(iniFileState(kConfigFile), IniFileState::Ok);
        QCOMPARE(Settings::configFileProblem(), QString());
        QCOMPARE(Settings::readText(QStringLiteral("MainTitle"), Reader::DrawScreen), title);
        QCOMPARE(Settings::readText(Settings::PrizeSort, Reader::DrawScreen),
                 QStringLiteral("asc"));
        // Reading the second section's PrizeSort directly shows that sections are kept apart and
        // that the value is read as written.
        QCOMPARE(iniReadString(QStringLiteral("其他"), Settings::PrizeSort, "", kConfigFile),
                 QStringLiteral("其他"));

        // The order matters for the expected bytes: PrizeSort is rewritten in place first, and
        // then LuckyFont is added as a new line in the Main section.
        QVERIFY(Settings::writeText(Settings::PrizeSort, QStringLiteral("desc")));
        QVERIFY(Settings::writeText(Settings::LuckyFont, QStringLiteral("宋体")));
        QCOMPARE(fileBytes(env.configPath()), after);
        QCOMPARE(Settings::readText(Settings::LuckyFont, Reader::DrawScreen),
                 QStringLiteral("宋体"));
        // The prize list reader sees the new value at once, without a reload.
        QCOMPARE(Settings::readText(Settings::PrizeSort, Reader::PrizeList),
                 QStringLiteral("desc"));
    }

    // A value the legacy code page cannot hold moves the whole file to
    // UTF-8, but never at the cost of bytes that could not be decoded.
    void aGbkFileThatCannotHoldAValue_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QByteArray>("after");
        const QString b = QStringLiteral("[Main]\r\nMainTitle=年会\r\n");
        // The emoji cannot be held by the legacy code page, so the whole file is rewritten as
        // UTF-8 without a mark, keeping its CRLF endings, with the new key added.
        QTest::newRow("clean") << gbk(b) << true
                               << utf8(
                                      QStringLiteral("[Main]\r\nMainTitle=年会\r\nSubTitle=🎉\r\n"));
        // The second character is replaced by an undecodable byte that a UTF-8 rewrite would lose,
        // so the write must fail and leave the bytes exactly as they were.
        const QByteArray damaged = gbk(b).replace(gbk("年会"), gbk("年") + "\xFF");
        QTest::newRow("undecodable byte") << damaged << false << damaged;
    }
    void aGbkFileThatCannotHoldAValue() {
        QFETCH(QByteArray, before);
        QFETCH(bool, written);
        QFETCH(QByteArray, after);
        TestEnv env;
        writeBytes(env.configPath(), before);
        QCOMPARE(Settings::writeText(QStringLiteral("SubTitle"), QStringLiteral("🎉")), written);
        QCOMPARE(fileBytes(env.configPath()), after);
    }

    // A file that cannot be used: told once at start (the message), read like a
    // missing file by every reader, and never written over.
    void unusableFilesReadAsMissingAndStayUntouched_data() {
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("what");
        QTest::newRow("folder") << int(Folder) << int(IniFileState::Folder)
                                << QStringLiteral("是一个文件夹，无法读取");
        QTest::newRow("binary garbage")
            << int(Garbage) << int(IniFileState::NotText) << QStringLiteral("不是文本文件");
        QTest::newRow("10 MB") << int(TenMegabytes) << int(IniFileState::TooLarge)
                               << QStringLiteral("大于 1 MB，不是本程序的配置文件");
        QTest::newRow("UTF-16 without a mark")
            << int(Utf16WithoutMark) << int(IniFileState::NotText)
            << QStringLiteral("不是文本文件");
        QTest::newRow("NUL inside UTF-16 text")
            << int(NulInText) << int(IniFileState::NotText) << QStringLiteral("不是文本文件");
        QTest::newRow("named pipe") << int(Pipe) << int(IniFileState::Unreadable)
                                    << QStringLiteral("无法读取（没有读取权限或读取出错）");
        QTest::newRow("no read permission")
            << int(NoReadPermission) << int(IniFileState::Unreadable)
            << QStringLiteral("无法读取（没有读取权限或读取出错）");
    }
    void unusableFilesReadAsMissingAndStayUntouched() {
        QFETCH(int, fault);
        QFETCH(int, state);
        QFETCH(QString, what);
        // Skips the permission row when run as root, since permissions would not stop the read.
        if (fault == NoReadPermission && runningAsRoot())
            QSKIP("the superuser reads every file");
        TestEnv env;
        const QString path = env.configPath();
        // Every file holds settings that differ from the defaults, so a reader
        // that got at them would show it.
        const QString settings = QStringLiteral("[Main]\r\nNotAllowRepeat=0\r\nHidePrizeNameAndPic="
                                                "0\r\nMainTitle=\r\nPrizeSort=desc\r\n");
        QByteArray content;
        switch (fault) {
        case Folder:
            QVERIFY(QDir().mkpath(path + "/sub"));
            break;
        case Garbage: {
            // The fixed seed makes the garbage bytes the same on every run, so a failure can be
            // repeated.
            QRandomGenerator random(13);
            content = utf8(settings);
            // The 4096 random bytes follow valid settings text, so the file starts like a real
            // config but must still be classed as not text.
            for (int i = 0; i < 4096; ++i)
                content.append(char(random.bounded(256)));
            break;
        }
        case TenMegabytes:
            content = utf8(settings);
            // Each padding line is 1004 bytes; the loop stops at the first size of at least 10
            // MiB, about 10,500 lines, well past the 1 MB limit named in the message.
            while (content.size() < 10 * 1024 * 1024)
                content += "; " + QByteArray(1000, 'x') + "\r\n";
            break;
        case Utf16WithoutMark:
            // The settings text is pure ASCII, so UTF-16LE without a mark puts a zero byte after
            // every character, and the file must be classed as not text.
            content = utf16(settings, QStringEncoder::Utf16LE);
            break;
        case NulInText:
            // Even with a mark, a NUL character inside the text must make the file count as not
            // text.
            content = "\xFF\xFE" + utf16(settings + QChar(0) + "\r\n", QStringEncoder::Utf16LE);
            break;
        case Pipe:
            // The config path becomes a FIFO, which holds no file contents; the expected state is
            // Unreadable.
            QCOMPARE(mkfifo(QFile::encodeName(path).constData(), 0644), 0);
            break;
        case NoReadPermission:
            content = utf8(settings);
            break;
        }
        // The folder and pipe cases leave content empty, so nothing is written over the object
        // that was just made.
        if (!content.isEmpty())
            writeBytes(path, content);
        // The file becomes write-only for its owner before the settings code first looks at it.
        if (fault == NoReadPermission)
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));

        QCOMPARE(int(iniFileState(kConfigFile)), state);
        QCOMPARE(Settings::configFileProblem(), problemText(what));
        verifyEveryReaderGetsItsDefault();

        // All three write paths must refuse, including the low-level iniWriteString into a section
        // that does not exist.
        QVERIFY(!Settings::writeBool(Settings::NotAllowRepeat, false));
        QVERIFY(!Settings::writeText(QStringLiteral("MainTitle"), QStringLiteral("x")));
        QVERIFY(!iniWriteString(QStringLiteral("Other"), QStringLiteral("K"), "v", kConfigFile));
        // Read permission comes back so fileBytes can compare the untouched content.
        if (fault == NoReadPermission)
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // The folder must still exist with its child. The FIFO is not read back at all.
        if (fault == Folder)
            QVERIFY(QFileInfo(path + "/sub").isDir());
        else if (fault != Pipe)
            QCOMPARE(fileBytes(path), content);
        // Matching hidden and system entries too, only Config.ini may exist, so no temporary or
        // backup copy made by a writer is left in the folder.
        QCOMPARE(QDir(env.dataDir())
                     .entryList({"*Config*"}, QDir::AllEntries | QDir::Hidden | QDir::System),
                 QStringList({"Config.ini"})); // no temporary file left behind
    }

    // A file that can be read but not written: read as usual, nothing to say
    // at start, and every write fails (the writers report it).
    void aFileThatCannotBeWritten_data() {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::newRow("read-only file") << false;
        QTest::newRow("read-only folder, no file") << true;
    }
    void aFileThatCannotBeWritten() {
        QFETCH(bool, readOnlyFolder);
        if (runningAsRoot())
            QSKIP("the superuser writes every file");
        TestEnv env;
        const QString path = env.configPath();
        const QByteArray content =
            utf8(QStringLiteral("[Main]\nNotAllowRepeat=0\nMainTitle=年会\n"));
        // The folder's permissions are saved before they change, so they can be put back before
        // the slot ends.
        const QFileDevice::Permissions folderPermissions = QFile::permissions(env.dataDir());
        if (readOnlyFolder) {
            // With only read and execute on the folder, no file can be created in it, so the
            // config stays missing.
            QVERIFY(QFile::setPermissions(env.dataDir(),
                                          QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        } else {
            writeBytes(path, content);
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
        }
        QCOMPARE(Settings::configFileProblem(), QString());
        // With no file the default true applies; the read-only file holds NotAllowRepeat=0, so
        // false. Each row's flag equals its expected value.
        QCOMPARE(Settings::readBool(Settings::NotAllowRepeat, Reader::DrawScreen), readOnlyFolder);
        QVERIFY(!Settings::writeBool(Settings::NotAllowRepeat, true));
        QVERIFY(!Settings::writeText(QStringLiteral("MainTitle"), QStringLiteral("x")));
        // Permissions are restored before the final checks so the environment can be cleaned up;
        // return values are ignored because the file may not exist.
        QFile::setPermissions(env.dataDir(), folderPermissions);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (readOnlyFolder)
            QVERIFY(!QFile::exists(path));
        else
            QCOMPARE(fileBytes(path), content);
    }

    // Numbers the draw screen places or sizes its texts by: anything that is
    // no number, or far beyond any screen, gives the default.
    void layoutNumbers_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        const QString size = QStringLiteral("MainTitleFontSize");
        const QString left = QStringLiteral("MainTitleLeft");
        const QString bottom = QStringLiteral("SubTitleBottom");
        QTest::newRow("size") << size << "40" << 40;
        // Font sizes are accepted from 1 to 1000. Anything else, including values that overflow or
        // carry extra text, gives the key's default: 35 for the main title and lucky sizes, 25 for
        // the subtitle.
        QTest::newRow("largest size") << size << "1000" << 1000;
        QTest::newRow("size too large") << size << "1001" << 35;
        QTest::newRow("largest integer size") << size << "2147483647" << 35;
        QTest::newRow("size beyond integers") << size << "99999999999999999999" << 35;
        // "$FFFFFFFF" stands for 0xFFFFFFFF in 32 bits, which is -1 as a signed int, so it falls
        // below the range and gives the default.
        QTest::newRow("hex size wraps negative") << size << "$FFFFFFFF" << 35;
        QTest::newRow("zero size") << size << "0" << 35;
        QTest::newRow("negative size") << size << "-12" << 35;
        QTest::newRow("size text") << size << "abc" << 35;
        QTest::newRow("size with unit") << size << "40pt" << 35;
        QTest::newRow("size with injection") << size << "40; drop table tb_Name" << 35;
        QTest::newRow("lucky size") << "LuckyFontSize"
                                    << "-1" << 35;
        QTest::newRow("sub size") << "SubTitleFontSize"
                                  << "1e9" << 25;
        // Offsets are accepted from -100000 to 100000. Anything outside this range, or not an
        // integer, gives 0.
        QTest::newRow("negative offset") << left << "-250" << -250;
        QTest::newRow("largest offset") << left << "100000" << 100000;
        QTest::newRow("smallest offset") << left << "-100000" << -100000;
        QTest::newRow("offset too large") << left << "100001" << 0;
        QTest::newRow("smallest integer offset") << left << "-2147483648" << 0;
        QTest::newRow("offset text") << left << "left" << 0;
        QTest::newRow("offset fraction") << left << "1.5" << 0;
        // The key is also read under a different letter case, and the range check still holds:
        // 2147483647 gives 0.
        QTest::newRow("offset, other spelling") << "SubTitlebottom"
                                                << "2147483647" << 0;
        QTest::newRow("offset in range, other spelling") << bottom << "12" << 12;
    }
    void layoutNumbers() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(int, expected);
        TestEnv env;
        // One key per row under Main, read through the draw screen's integer reader, which applies
        // the range.
        env.writeConfig("[Main]\n" + key + "=" + value + "\n");
        QCOMPARE(Settings::readInteger(key, Reader::DrawScreen), expected);
        // The settings window shows the text as it stands.
        QCOMPARE(Settings::readText(key, Reader::SettingsWindow), value);
    }

    // Values are stored as given and read back exactly; none adds a key, a
    // section or a line, or makes the file unreadable.
    void valuesComeBackExactly_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        const QString injection = QStringLiteral("'); drop table tb_Name; --");
        QTest::newRow("SQL fragment") << injection << injection;
        QTest::newRow("quotes and backslashes") << "\"a\\b'c\\\\\""
                                                << "\"a\\b'c\\\\\"";
        QTest::newRow("percent and underscore") << "100%_x"
                                                << "100%_x";
        QTest::newRow("equals and semicolon") << "a=b;c#d"
                                              << "a=b;c#d";
        QTest::newRow("section header") << "[Main]"
                                        << "[Main]";
        // Line breaks become spaces: CRLF gives two spaces and LF gives one. The injected key and
        // section stay inside the one value.
        QTest::newRow("line break with a key") << "x\r\nNotAllowRepeat=0\n[Other]"
                                               << "x  NotAllowRepeat=0 [Other]";
        // A NUL inside the value also comes back as a space.
        QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + "b"
                             << "a b";
        QTest::newRow("emoji") << "年会🎉𠀀"
                               << "年会🎉𠀀";
        QTest::newRow("right-to-left override") << "\u202E奖项1\u202C"
                                                << "\u202E奖项1\u202C";
        // Blanks around the value are dropped on the way back.
        QTest::newRow("blanks around") << "  年会  "
                                       << "年会";
        // A 10,000-character value is written, but only its first 2047 characters read back.
        QTest::newRow("10,000 characters")
            << QString(10000, QChar(0x5956)) << QString(2047, QChar(0x5956));
    }
    void valuesComeBackExactly() {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        TestEnv env;
        // The file starts with one section and one key, so after the write it must hold exactly
        // three CRLF lines.
        env.writeConfig("[Main]\r\nSubTitle=抽奖\r\n");
        QVERIFY(Settings::writeText(QStringLiteral("MainTitle"), value));
        QCOMPARE(iniFileState(kConfigFile), IniFileState::Ok);
        QCOMPARE(Settings::readText(QStringLiteral("MainTitle"), Reader::DrawScreen), expected);
        QCOMPARE(Settings::readText(QStringLiteral("SubTitle"), Reader::DrawScreen),
                 QStringLiteral("抽奖"));
        // NotAllowRepeat still reads its default true, so no row's text created that key.
        QCOMPARE(Settings::readBool(Settings::NotAllowRepeat, Reader::DrawScreen), true);
        QCOMPARE(env.readConfig().count("\r\n"), 3);
        // MainTitle is added after the existing SubTitle line, and the lines before it are left as
        // they were.
        QVERIFY(env.readConfig().startsWith("[Main]\r\nSubTitle=抽奖\r\nMainTitle="));
    }
};

// Runs the slots under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(TestConfigFaults)
#include "test_configfaults.moc"
