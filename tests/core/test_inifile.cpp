/*
 * Exercises the helpers that read and write keys in a named section of a settings file, and the
 * colour-text conversions stored in those files. Each test builds a TestEnv, which gives it a
 * folder of its own where kConfigFile lives, and writes the file's starting text or bytes. It then
 * calls the helpers and compares either the returned value or the exact file content afterwards.
 * Reads are checked for falling back to the caller's default; writes are checked for leaving every
 * other line, line ending, key spelling and encoding of the file as it was.
 */
#include "CoreTestSupport.h"

#include "core/settings/ColorText.h"
#include "core/settings/IniFile.h"
#include "core/support/TextCodec.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
// Returns the number as text so that a mismatch shows up in the comparison as readable values;
// reads kConfigFile's main section.
QString readInt(const QString& key, int def) {
    return QString::number(iniReadInteger(kMainSection, key, def, kConfigFile));
}
// The open result is not checked, so a file that cannot be opened gives an empty array.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
// Truncate makes the file hold exactly these bytes even when it already exists.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
}
} // namespace

class TestIniHelper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void missingFileGivesDefaults() {
        TestEnv env;
        QCOMPARE(iniReadString(kMainSection, "MainTitle", "默认", kConfigFile),
                 QStringLiteral("默认"));
        QCOMPARE(iniReadInteger(kMainSection, "MainTitleTop", 7, kConfigFile), 7);
        QCOMPARE(iniReadBool(kMainSection, "NotAllowRepeat", true, kConfigFile), true);
        QVERIFY(!QFile::exists(env.configPath())); // reading creates nothing
    }

    // Accepted forms are a decimal with an optional minus, or hexadecimal after "$", "0x" or "0X",
    // with blanks allowed only around the whole value; every other row expects the default 99.
    // "$FFFFFFFF" is 0xFFFFFFFF taken as a signed 32-bit value, which is -1, while "99999999999"
    // does not fit in 32 bits and so falls back.
    void integerValues_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("expected");
        QTest::newRow("decimal") << "35" << 35;
        QTest::newRow("negative") << "-40" << -40;
        QTest::newRow("blanks around") << "  12  " << 12;
        QTest::newRow("dollar hex") << "$FF" << 255;
        QTest::newRow("0x hex") << "0x10" << 16;
        QTest::newRow("0X hex") << "0X1f" << 31;
        QTest::newRow("eight hex digits wrap") << "$FFFFFFFF" << -1;
        QTest::newRow("text") << "abc" << 99;
        QTest::newRow("empty") << "" << 99;
        QTest::newRow("plus sign") << "+5" << 99;
        QTest::newRow("decimal point") << "1.5" << 99;
        QTest::newRow("too large") << "99999999999" << 99;
        QTest::newRow("bare dollar") << "$" << 99;
        QTest::newRow("two prefixes") << "$0x10" << 99;
        QTest::newRow("signed hex") << "$+10" << 99;
        QTest::newRow("blank inside hex") << "0x 1F" << 99;
        QTest::newRow("doubled 0x") << "0x0x10" << 99;
    }
    void integerValues() {
        QFETCH(QString, value);
        QFETCH(int, expected);
        TestEnv env;
        env.writeConfig("[Main]\nMainTitleFontSize=" + value + "\n");
        QCOMPARE(iniReadInteger(kMainSection, "MainTitleFontSize", 99, kConfigFile), expected);
    }

    // An integer counts as true when nonzero and false when zero. Text that is not an integer, an
    // empty value and a missing key all give the default. The first two rows use a default
    // opposite to the expected value, so a fallback would show.
    void booleanValues_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("defaultValue");
        QTest::addColumn<bool>("expected");
        QTest::newRow("2 is true") << "NotAllowRepeat=2" << false << true;
        QTest::newRow("0 is false") << "NotAllowRepeat=0" << true << false;
        QTest::newRow("yes is the default") << "NotAllowRepeat=yes" << true << true;
        QTest::newRow("empty is the default") << "NotAllowRepeat=" << false << false;
        QTest::newRow("missing is the default") << "Other=1" << true << true;
    }
    void booleanValues() {
        QFETCH(QString, line);
        QFETCH(bool, defaultValue);
        QFETCH(bool, expected);
        TestEnv env;
        env.writeConfig("[Main]\n" + line + "\n");
        QCOMPARE(iniReadBool(kMainSection, "NotAllowRepeat", defaultValue, kConfigFile), expected);
    }

    // Only spaces and tabs are trimmed: the ideographic space U+3000 on both sides of the title is
    // part of the value.
    void onlyBlanksAroundAValueAreDropped() {
        TestEnv env;
        env.writeConfig("[Main]\nMainTitle= \t\u3000年会\u3000 \n");
        QCOMPARE(iniReadString(kMainSection, "MainTitle", "", kConfigFile),
                 QStringLiteral("\u3000年会\u3000"));
    }

    // A key that is present with nothing after "=" reads as empty text, whereas an empty boolean
    // falls back to its default.
    void emptyValueIsEmptyTextNotTheDefault() {
        TestEnv env;
        env.writeConfig("[Main]\nMainTitle=\n");
        QCOMPARE(iniReadString(kMainSection, "MainTitle", "Quorva抽奖软件", kConfigFile),
                 QString());
    }

    // Section and key names match without regard to case, so "[main]" and "subtitlebottom" answer
    // for kMainSection and "SubTitleBottom", while the same key under "[Other]" is ignored. The
    // write keeps the file's own spelling of the key and leaves the comment, the unknown key, the
    // blank line and the other section as they were.
    void namesMatchWithoutCaseAndWritesKeepTheSpelling() {
        TestEnv env;
        env.writeConfig("; display settings\n[main]\nsubtitlebottom=12\nUnknownKey=keep me\n\n"
                        "[Other]\nSubTitleBottom=99\n");
        QCOMPARE(readInt("SubTitleBottom", 0), QStringLiteral("12"));
        QCOMPARE(readInt("SubTitlebottom", 0), QStringLiteral("12"));
        QVERIFY(iniWriteString(kMainSection, "SubTitlebottom", "5", kConfigFile));
        QCOMPARE(env.readConfig(),
                 QStringLiteral("; display settings\n[main]\nsubtitlebottom=5\n"
                                "UnknownKey=keep me\n\n[Other]\nSubTitleBottom=99\n"));
    }

    // The key's line is rewritten as key=value with the blanks around "=" dropped. The CRLF line
    // ends, the comment line holding "=", and the sections before and after stay exactly as they
    // were.
    void writingChangesOnlyItsLine() {
        TestEnv env;
        const QString before =
            "[Head]\r\nA=1\r\n; comment = not a key\r\n[Main]\r\nPrizeSort = asc\r\n"
            "MainTitle=年会\r\n\r\n[Tail]\r\nB=2\r\n";
        env.writeConfig(before);
        QVERIFY(iniWriteString(kMainSection, "PrizeSort", "desc", kConfigFile));
        QString after = before;
        after.replace("PrizeSort = asc", "PrizeSort=desc");
        QCOMPARE(env.readConfig(), after);
    }

    // A new key goes right after the section's last key line, ahead of the blank line, and uses
    // the file's CRLF. A section that is not there is appended at the end; the file ended without
    // a line break after "B=2", so one is added before "[Extra]". Booleans are written as 1 and 0.
    void missingKeyIsAddedToItsSection() {
        TestEnv env;
        env.writeConfig("[Main]\r\nA=1\r\n\r\n[Tail]\r\nB=2");
        QVERIFY(iniWriteBool(kMainSection, "NotAllowRepeat", true, kConfigFile));
        QCOMPARE(env.readConfig(),
                 QStringLiteral("[Main]\r\nA=1\r\nNotAllowRepeat=1\r\n\r\n[Tail]\r\nB=2"));
        QVERIFY(iniWriteBool("Extra", "On", false, kConfigFile));
        QCOMPARE(env.readConfig(),
                 QStringLiteral("[Main]\r\nA=1\r\nNotAllowRepeat=1\r\n\r\n[Tail]\r\n"
                                "B=2\r\n[Extra]\r\nOn=0\r\n"));
    }

    // A file that does not exist is created with LF line ends, holding only the section and the
    // keys in the order they were written. Reading back with "maintitle" finds the value without
    // regard to case.
    void missingFileIsCreatedAndChineseRoundTrips() {
        TestEnv env;
        QVERIFY(iniWriteString(kMainSection, "MainTitle", "年会抽奖·2026", kConfigFile));
        QVERIFY(iniWriteString(kMainSection, "MainTitleFont", "宋体", kConfigFile));
        QCOMPARE(env.readConfig(),
                 QStringLiteral("[Main]\nMainTitle=年会抽奖·2026\nMainTitleFont=宋体\n"));
        QCOMPARE(iniReadString(kMainSection, "maintitle", "", kConfigFile),
                 QStringLiteral("年会抽奖·2026"));
    }

    // Bytes that are not valid UTF-8 are read as GBK. The later write adds its line in GBK with
    // CRLF, so the whole file equals a GBK encoding of the expected text.
    void legacyEncodedFileIsReadAndStaysInItsEncoding() {
        TestEnv env;
        const QByteArray gbk = TextCodec::encode("[Main]\r\nMainTitle=年会抽奖\r\n", "GBK");
        QVERIFY(!TextCodec::isValidUtf8(gbk));
        writeBytes(env.configPath(), gbk);
        QCOMPARE(iniReadString(kMainSection, "MainTitle", "", kConfigFile),
                 QStringLiteral("年会抽奖"));
        QVERIFY(iniWriteString(kMainSection, "SubTitle", "抽奖仪式", kConfigFile));
        QCOMPARE(fileBytes(env.configPath()),
                 TextCodec::encode("[Main]\r\nMainTitle=年会抽奖\r\nSubTitle=抽奖仪式\r\n", "GBK"));
    }

    // Many keys written at once leave the very bytes that as many single
    // writes leave, whatever the file's encoding, and stop where a single
    // write would have failed.
    void aBatchWritesWhatSingleWritesWrite_data() {
        // content is the file's starting bytes, empty meaning no file at all; written is how many
        // of the four entries go in before the first failure.
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("written");
        const QByteArray gbk =
            TextCodec::encode(QStringLiteral("[Main]\r\nMainTitle=年会\r\n"), "GBK");
        QTest::newRow("missing") << QByteArray() << 4;
        QTest::newRow("utf-8, LF") << QByteArray("[Main]\nMainTitle=x\n; note\n[Other]\nA=1") << 4;
        QTest::newRow("utf-16 with mark")
            << (QByteArray("\xFF\xFE") +
                QByteArray(reinterpret_cast<const char*>(u"[Main]\r\nSubTitle=旧\r\n"), 38))
            << 4;
        // "😀" is not in GBK: the file moves to UTF-8 at that key.
        QTest::newRow("gbk, moves to utf-8") << gbk << 4;
        // A byte GBK cannot decode would be lost by that move: that key fails.
        QTest::newRow("gbk with a bad byte") << gbk + "\xFF\r\n" << 2;
    }
    // Each row first runs the entries as single writes, stopping at the first failure, and keeps
    // the resulting bytes. It then restores the starting file and requires the batch call to
    // return the same count and leave identical bytes. With the undecodable byte, MainTitle and
    // SubTitle fit in GBK and succeed, but the emoji would force the move to UTF-8, so the count
    // stops at 2.
    void aBatchWritesWhatSingleWritesWrite() {
        QFETCH(QByteArray, content);
        QFETCH(int, written);
        const QList<std::pair<QString, QString>> entries{{"MainTitle", "新年会"},
                                                         {"SubTitle", "抽奖"},
                                                         {"LuckyFont", "😀 字体"},
                                                         {"NewKey", "line\nbreak"}};
        TestEnv env;
        // Removing the file first and writing only non-empty content lets the "missing" row start
        // with no file.
        const auto start = [&] {
            QFile::remove(env.configPath());
            if (!content.isEmpty())
                writeBytes(env.configPath(), content);
        };
        start();
        int singles = 0;
        for (const auto& [key, value] : entries) {
            if (!iniWriteString(kMainSection, key, value, kConfigFile))
                break;
            ++singles;
        }
        // Taken after the single writes and before start() replaces the file for the batch.
        const QByteArray expected = fileBytes(env.configPath());
        QCOMPARE(singles, written);
        start();
        QCOMPARE(iniWriteStrings(kMainSection, entries, kConfigFile), written);
        QCOMPARE(fileBytes(env.configPath()), expected);
    }

    // The 3000-character value is written successfully, but the value read back is 2047 characters
    // long.
    void longValuesAreCut() {
        TestEnv env;
        QVERIFY(iniWriteString(kMainSection, "MainTitle", QString(3000, 'x'), kConfigFile));
        QCOMPARE(iniReadString(kMainSection, "MainTitle", "", kConfigFile).size(), 2047);
    }

    // A folder at the file's path makes the file unreadable and unwritable. Reads return each
    // default, and writes report failure, as does a write into a folder that does not exist.
    void anUnusableFileReadsLikeAMissingOne() {
        TestEnv env;
        QDir().mkpath(env.configPath()); // a folder where the file should be: nothing can be read
        // The caller's default, never empty text, -1 or false in its place.
        QCOMPARE(iniReadString(kMainSection, "MainTitle", "d", kConfigFile), QStringLiteral("d"));
        QCOMPARE(iniReadInteger(kMainSection, "MainTitleTop", 5, kConfigFile), 5);
        QCOMPARE(iniReadBool(kMainSection, "NotAllowRepeat", true, kConfigFile), true);
        QVERIFY(!iniWriteString(kMainSection, "MainTitle", "x", kConfigFile));
        QVERIFY(!iniWriteBool(kMainSection, "On", true, env.dir() + "no/such/folder/x.ini"));
    }

    // A full path other than kConfigFile is used as given: the key lands in other.ini, and the
    // program's settings file is never created.
    void onlyTheProgramsFileNameIsRelative() {
        TestEnv env;
        const QString other = env.dir() + "other.ini";
        QVERIFY(iniWriteString(kMainSection, "K", "v", other));
        QVERIFY(QFile::exists(other));
        QVERIFY(!QFile::exists(env.configPath()));
        QCOMPARE(iniReadString(kMainSection, "K", "", other), QStringLiteral("v"));
    }

    // Colour values keep red in the lowest byte, so clYellow is 0x0000FFFF and "$000000FF" is
    // clRed. Names match without case and come back in their own spelling. A number, in "$" hex or
    // decimal, comes back as a name when one has that value, and otherwise as "$" with eight hex
    // digits. Text that is neither a name nor a number fails.
    void colourTexts_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<uint>("value");
        QTest::addColumn<QString>("back");
        QTest::newRow("white") << "clWhite" << true << 0x00FFFFFFu << "clWhite";
        QTest::newRow("name without case") << "CLYELLOW" << true << 0x0000FFFFu << "clYellow";
        QTest::newRow("sky blue is BGR") << "clSkyBlue" << true << 0x00F0CAA6u << "clSkyBlue";
        QTest::newRow("role colour") << "clBtnFace" << true << 0xFF00000Fu << "clBtnFace";
        QTest::newRow("none") << "clNone" << true << 0x1FFFFFFFu << "clNone";
        QTest::newRow("default") << "clDefault" << true << 0x20000000u << "clDefault";
        QTest::newRow("hex red") << "$000000FF" << true << 0x000000FFu << "clRed";
        QTest::newRow("unnamed") << "$00123456" << true << 0x00123456u << "$00123456";
        QTest::newRow("decimal") << "255" << true << 0x000000FFu << "clRed";
        QTest::newRow("not a colour") << "purpleish" << false << 0u << "";
    }
    // back is checked only for rows where fromText succeeds.
    void colourTexts() {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(uint, value);
        QFETCH(QString, back);
        qint32 v = 0;
        QCOMPARE(ColorText::fromText(text, &v), ok);
        if (!ok)
            return;
        QCOMPARE(quint32(v), value);
        QCOMPARE(ColorText::toText(v), back);
    }

    // toArgb moves the lowest byte to the red position and sets full alpha, so 0x000000FF becomes
    // 0xFFFF0000. fromRgb(166, 202, 240) puts red 166 (0xA6) lowest and blue 240 (0xF0) at bits 16
    // to 23, giving 0x00F0CAA6, the same value clSkyBlue has above. The names list has 52 entries,
    // running from clBlack to clNone.
    void colourValuesPaintInBgrOrder() {
        QCOMPARE(ColorText::toArgb(0x000000FF), 0xFFFF0000u);
        QCOMPARE(ColorText::toArgb(0x00FF0000), 0xFF0000FFu);
        QCOMPARE(ColorText::fromRgb(166, 202, 240), qint32(0x00F0CAA6));
        QCOMPARE(ColorText::names().size(), 52);
        QCOMPARE(ColorText::names().first(), QStringLiteral("clBlack"));
        QCOMPARE(ColorText::names().last(), QStringLiteral("clNone"));
    }
};

QTEST_GUILESS_MAIN(TestIniHelper)
#include "test_inifile.moc"
