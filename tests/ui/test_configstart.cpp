/*
 * Starts the program through AppRoot or a bare DrawScreen with config files that are unusable,
 * missing, UTF-16, or full of out-of-range numbers, and checks what is reported and which layout
 * and options result. A folder or binary file yields exactly one error, shown only after the draw
 * screen is up. In that case the draw keeps its defaults, repeat winners are excluded, an option
 * change in the prize list is reported as unsaved, and the file is left untouched. A missing file
 * or a UTF-16 file with a byte order mark reports nothing. Layout numbers no screen could use fall
 * back to defaults, while large usable ones are applied.
 */
#include "TestSupport.h"

#include "core/draw/DrawOptions.h"

#include "app/AppRoot.h"
#include "core/settings/Settings.h"
#include "core/support/RandomSource.h"
#include "ui/common/AutoLabel.h"
#include "ui/common/Dialogs.h"
#include "ui/draw/DrawScreen.h"
#include "ui/prizes/PrizeListDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QScreen>
#include <QTest>

namespace {

using Dialogs::Kind;

// Returns an empty array when the path cannot be opened, e.g. when it is a folder.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

int screenWidth() {
    return QGuiApplication::primaryScreen()->geometry().width();
}

void space(DrawScreen& frm) {
    QTest::keyClick(&frm, Qt::Key_Space);
}

} // namespace

class TestConfigAtStart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The same seed before every test makes the rolling draw end on the same picks.
    void init() { RandomSource::seed(13); }

    // A configuration file that exists but cannot be used is told once, and
    // the program draws exactly as without a file: no repeated winners.
    void anUnusableFileIsToldOnceAndTheDrawKeepsItsDefaults_data() {
        QTest::addColumn<bool>("folder");
        QTest::newRow("folder named Config.ini") << true;
        QTest::newRow("binary garbage") << false;
    }
    void anUnusableFileIsToldOnceAndTheDrawKeepsItsDefaults() {
        QFETCH(bool, folder);
        UiTestEnv env;
        const QString id = env.addPrize("一等奖", 2, 1, 1);
        env.addNames({"张三", "李四"});
        env.exec("update tb_Name set PrizeID = " + id + " where Title = '张三'");
        // Read as text, the head would allow repeats and blank the main title; the 256 bytes after
        // it, NULs included, make the file unusable, so none of it may apply.
        const QByteArray garbage = QByteArray("[Main]\nNotAllowRepeat=0\nMainTitle=\n") +
                                   QByteArray("\0\x01\xFE\xFF", 4).repeated(64);
        if (folder) {
            QVERIFY(QDir().mkpath(env.configPath()));
        } else {
            QFile f(env.configPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(garbage);
        }

        AppRoot root;
        DrawScreen& frm = *root.drawScreen();
        frm.show();
        // Nothing is logged straight after show; QTRY then waits for the single deferred message.
        QVERIFY(Dialogs::Script::log().isEmpty()); // said once the draw screen is up
        QTRY_COMPARE(Dialogs::Script::log().size(), 1);
        QCOMPARE(Dialogs::Script::log().first().kind, Kind::Error);
        QCOMPARE(Dialogs::Script::log().first().caption, QStringLiteral("错误"));
        QCOMPARE(Dialogs::Script::log().first().text, Settings::configFileProblem());
        QVERIFY(Dialogs::Script::log().first().text.startsWith(
            QStringLiteral("配置文件 ") + QDir::toNativeSeparators(env.configPath()) +
            (folder ? QStringLiteral(" 是一个文件夹，无法读取。")
                    : QStringLiteral(" 不是文本文件。"))));

        QCOMPARE(child<AutoLabel>(frm, "lblMainTitle")->rawText(),
                 QStringLiteral("Quorva抽奖软件"));
        QCOMPARE(child<AutoLabel>(frm, "lblSubTitle")->rawText(), QStringLiteral("抽奖仪式"));
        // 35 is the default title size, kept because the file was not used.
        QCOMPARE(child<AutoLabel>(frm, "lblMainTitle")->font().pointSize(), 35);
        QVERIFY(DrawOptions::read().noRepeat);
        PrizeListDialog& prizes = *root.prizeList();
        QVERIFY(child<QCheckBox>(prizes, "chkNotAllowRepeat")->isChecked());
        QVERIFY(child<QCheckBox>(prizes, "chkHidePrizeNameAndPic")->isChecked());
        QCOMPARE(child<QComboBox>(prizes, "cbbPrizeSort")->currentIndex(), 0);

        // The draw: the one who has won is not drawn again.
        space(frm);
        QCOMPARE(frm.state(), DrawState::Ready);
        space(frm);
        QCOMPARE(frm.state(), DrawState::Rolling);
        QTRY_COMPARE(frm.session().picks(), QStringList({"李四"}));
        // The third space stores the pick, so both names now hold the prize.
        space(frm);
        QCOMPARE(env.column("select Title from tb_Name where PrizeID = " + id + " order by Title"),
                 QStringList({"张三", "李四"}));

        // An option changed in the prize list cannot be stored and says so there.
        child<QCheckBox>(prizes, "chkNotAllowRepeat")->click();
        QCOMPARE(child<QLabel>(prizes, "lblMsg")->text(),
                 QStringLiteral("无法写入配置文件，此设置未保存！"));
        // Reloading re-reads the options; the click was never saved, so no-repeat still holds.
        frm.loadScreenLayout();
        QVERIFY(DrawOptions::read().noRepeat);

        QCOMPARE(Dialogs::Script::texts(Kind::Error).size(), 1); // still only the one message
        if (folder)
            QVERIFY(QFileInfo(env.configPath()).isDir());
        else
            QCOMPARE(fileBytes(env.configPath()), garbage);
    }

    void aMissingOrSoundFileSaysNothing_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << QByteArray();
        // A little-endian byte order mark and a section header in UTF-16 make a usable text file.
        QTest::newRow("UTF-16 with mark") << QByteArray("\xFF\xFE[\0M\0a\0i\0n\0]\0\n\0", 16);
    }
    void aMissingOrSoundFileSaysNothing() {
        QFETCH(QByteArray, content);
        UiTestEnv env;
        if (!content.isEmpty()) {
            QFile f(env.configPath());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        AppRoot root;
        root.drawScreen()->show();
        // 50 ms gives a deferred message the time to appear before the log is checked.
        QTest::qWait(50);
        QVERIFY(Dialogs::Script::log().isEmpty());
    }

    // Sizes and offsets no screen could use fall back to the defaults: the
    // titles stay in their places and at their sizes.
    void numbersBeyondAnyScreenKeepTheDefaultLayout_data() {
        QTest::addColumn<QString>("config");
        // The int extremes, far beyond any screen size.
        QTest::newRow("largest integers")
            << "MainTitleFontSize=2147483647\nMainTitleLeft=2147483647\n"
               "MainTitleRight=-2147483648\nMainTitleTop=2147483647\nMainTitleBottom=-2147483648\n"
               "LuckyFontSize=2147483647\n";
        QTest::newRow("negative and zero")
            << "MainTitleFontSize=-35\nMainTitleLeft=-999999999\nMainTitleTop=-100001\n"
               "LuckyFontSize=0\n";
        // Text, a bare hex prefix, an exponent and a decimal point are not integers.
        QTest::newRow("not numbers")
            << "MainTitleFontSize=三十五\nMainTitleLeft=0x\nMainTitleTop=1e3\nLuckyFontSize=35.0\n";
    }
    void numbersBeyondAnyScreenKeepTheDefaultLayout() {
        QFETCH(QString, config);
        UiTestEnv env;
        env.writeConfig("[Main]\n" + config);
        DrawScreen frm(testStore());
        frm.show();
        auto* title = child<AutoLabel>(frm, "lblMainTitle");
        QCOMPARE(title->font().pointSize(), 35);
        // The default layout centres the title horizontally at a top of 65.
        QCOMPARE(title->pos(), QPoint((screenWidth() - title->width()) / 2, 65));
        QCOMPARE(child<AutoLabel>(frm, "lblLucky")->font().pointSize(), 35);
    }

    void theLargestSizesAndOffsetsAreUsed() {
        UiTestEnv env;
        // Large but usable: a 1000-point font, 100000 offsets and a 2047-character title.
        env.writeConfig("[Main]\nMainTitleFontSize=1000\nMainTitleLeft=100000\n"
                        "MainTitleRight=-100000\nMainTitleTop=100000\nMainTitleBottom=-100000\n"
                        "MainTitle=" +
                        QString(2047, QChar(0x5956)) + "\n");
        DrawScreen frm(testStore());
        frm.show();
        auto* title = child<AutoLabel>(frm, "lblMainTitle");
        QCOMPARE(title->font().pointSize(), 1000);
        // x moves 200000 from centred and y goes from 65 to 200065; both shifts equal left minus
        // right and top minus bottom, 100000 − (−100000).
        QCOMPARE(title->pos(), QPoint((screenWidth() - title->width()) / 2 + 200000, 200065));
    }
};

QTEST_MAIN(TestConfigAtStart)
#include "test_configstart.moc"
