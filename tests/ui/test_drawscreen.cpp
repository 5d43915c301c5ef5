/*
 * Exercises the draw screen window through Qt Test. Each slot builds its own UiTestEnv and
 * DrawScreen over testStore(), shows the window, and finds named children with child<> to check
 * the default and configured layout, the background picture, the full-screen toggle, the popup
 * menu and the clock. Configuration is written with env.writeConfig before the window is built,
 * because the window reads it during construction. loadScreenLayout is called directly to check
 * reloading on a live window. Every x position is compared against the primary screen's width, so
 * expected values follow the screen the tests run on.
 */
#include "TestSupport.h"

#include "core/draw/DrawOptions.h"
#include "ui/common/AutoLabel.h"
#include "ui/draw/CuePlayer.h"
#include "ui/draw/DrawScreen.h"

#include <QAction>
#include <QMenu>
#include <QScreen>
#include <QTest>

namespace {
// The reference width that the title positions in these tests are centred against.
int screenWidth() {
    return QGuiApplication::primaryScreen()->geometry().width();
}
} // namespace

// Each private slot is one test case. A slot ending in _data supplies the rows for the slot of the
// same name without that suffix.
class TestFrmMain : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // No configuration is written, so every text, font, colour and position checked here is the
    // built-in default.
    void startsWithTheDefaultLayout() {
        UiTestEnv env;
        DrawScreen frm(testStore());
        frm.show();
        QCOMPARE(frm.windowTitle(), QStringLiteral("Quorva抽奖软件 V20160406"));
        QCOMPARE(frm.state(), DrawState::Idle);

        QCOMPARE(child<AutoLabel>(frm, "lblMainTitle")->rawText(),
                 QStringLiteral("Quorva抽奖软件"));
        QCOMPARE(child<AutoLabel>(frm, "lblMainTitle")->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(child<AutoLabel>(frm, "lblMainTitle")->font().pointSize(), 35);
        QVERIFY(child<AutoLabel>(frm, "lblMainTitle")->font().bold());
        QCOMPARE(child<AutoLabel>(frm, "lblMainTitle")->palette().color(QPalette::WindowText),
                 QColor(Qt::white));
        // x is (screen width − label width) / 2, so a 1024-wide screen and a 300-wide label give
        // 362. y is the fixed default top of 65.
        QCOMPARE(child<AutoLabel>(frm, "lblMainTitle")->pos(),
                 QPoint((screenWidth() - child<AutoLabel>(frm, "lblMainTitle")->width()) / 2, 65));
        QVERIFY(child<AutoLabel>(frm, "lblMainTitle")->isVisible());

        QCOMPARE(child<AutoLabel>(frm, "lblSubTitle")->rawText(), QStringLiteral("抽奖仪式"));
        QCOMPARE(child<AutoLabel>(frm, "lblSubTitle")->font().pointSize(), 25);
        QCOMPARE(child<AutoLabel>(frm, "lblSubTitle")->palette().color(QPalette::WindowText),
                 QColor(Qt::yellow));
        // The sub-title is centred the same way, with a fixed default top of 123.
        QCOMPARE(child<AutoLabel>(frm, "lblSubTitle")->pos(),
                 QPoint((screenWidth() - child<AutoLabel>(frm, "lblSubTitle")->width()) / 2, 123));

        QCOMPARE(child<AutoLabel>(frm, "lblLucky")->rawText(),
                 QStringLiteral("请按空格键开始抽奖"));
        QCOMPARE(child<AutoLabel>(frm, "lblLucky")->font().pointSize(), 35);
        QCOMPARE(child<AutoLabel>(frm, "lblLucky")->palette().color(QPalette::WindowText),
                 QColor(Qt::yellow));
        QVERIFY(child<AutoLabel>(frm, "lblLucky")->isVisible());

        QCOMPARE(child<AutoLabel>(frm, "lblCurrentPrize")->rawText(),
                 QStringLiteral("Quorva抽奖软件"));
        QCOMPARE(child<AutoLabel>(frm, "lblTips")->rawText(),
                 QStringLiteral("所有功能尽在右键菜单中"));
        // The prize title starts out empty until a prize is chosen.
        QCOMPARE(child<AutoLabel>(frm, "lblPrizeTitle")->rawText(), QString());
        QVERIFY(!child<QLabel>(frm, "imgBg")->pixmap().isNull()); // the built-in background
        // The start-up cue plays once the window's first frame is painted.
        QCOMPARE(child<CuePlayer>(frm, "MediaPlayer1")->history(), QStringList());
        // QTRY_COMPARE keeps running the event loop until the first paint has started the cue. The
        // expected path is built from the environment's own folder.
        QTRY_COMPARE(child<CuePlayer>(frm, "MediaPlayer1")->history(),
                     QStringList({"play " + env.dir() + "/Data/抽奖音乐/运行程序.mp3"}));
    }

    // x moves by Left minus Right, and top is 65 plus Top minus Bottom. Each row below is one
    // worked case of these two sums.
    void titlesArePlacedFromTheirOffsets_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<int>("dx");
        QTest::addColumn<int>("top");
        // Left 30 minus Right 10 gives dx 20, and the top stays at the default 65.
        QTest::newRow("left and right") << "MainTitleLeft=30\nMainTitleRight=10\n" << 20 << 65;
        // 65 + 0 − 100 gives a top of −35, so the title can be pushed above the window.
        QTest::newRow("bottom moves up") << "MainTitleTop=0\nMainTitleBottom=100\n" << 0 << -35;
        // 65 + 15 gives 80.
        QTest::newRow("top moves down") << "MainTitleTop=15\n" << 0 << 80;
        // A leading $ is read as hexadecimal, so Right is 16 and dx is −16.
        QTest::newRow("hex offset") << "MainTitleRight=$10\n" << -16 << 65;
        // A value that cannot be parsed counts as 0, which leaves the default position.
        QTest::newRow("unreadable offset is 0") << "MainTitleLeft=abc\n" << 0 << 65;
    }
    void titlesArePlacedFromTheirOffsets() {
        QFETCH(QString, config);
        QFETCH(int, dx);
        QFETCH(int, top);
        UiTestEnv env;
        // The configuration is written before the window exists, because the constructor is what
        // reads it.
        env.writeConfig("[Main]\n" + config);
        DrawScreen frm(testStore());
        frm.show();
        QCOMPARE(
            child<AutoLabel>(frm, "lblMainTitle")->pos(),
            QPoint((screenWidth() - child<AutoLabel>(frm, "lblMainTitle")->width()) / 2 + dx, top));
    }

    void aTitleWiderThanTheScreenGetsANegativeLeft() {
        UiTestEnv env;
        // 120 copies of one wide character make the sub-title wider than the screen, which makes
        // the centring difference negative.
        env.writeConfig("[Main]\nSubTitle=" + QString(120, QChar(0x5956)) + "\nSubTitleLeft=3\n");
        DrawScreen frm(testStore());
        frm.show();
        const int difference = screenWidth() - child<AutoLabel>(frm, "lblSubTitle")->width();
        QVERIFY(difference < 0);
        // Truncating division: -5 / 2 is -2, not -3.
        QCOMPARE(child<AutoLabel>(frm, "lblSubTitle")->x(), difference / 2 + 3);
        QVERIFY(child<AutoLabel>(frm, "lblSubTitle")->x() < 0);
    }

    // Readable and unreadable values are mixed in one file to show that each key falls back on its
    // own.
    void configuredLooksAreApplied() {
        UiTestEnv env;
        env.writeConfig(
            "[Main]\nMainTitle=年会\nMainTitleFontSize=40\nMainTitleFontColor=$000000FF\n"
            "SubTitleFontColor=no-such-colour\nLuckyFontColor=clLime\nLuckyFontSize=abc\n"
            "NotAllowRepeat=0\n");
        DrawScreen frm(testStore());
        frm.show();
        QCOMPARE(child<AutoLabel>(frm, "lblMainTitle")->rawText(), QStringLiteral("年会"));
        QCOMPARE(child<AutoLabel>(frm, "lblMainTitle")->font().pointSize(), 40);
        // The hex colour value is expected to arrive as pure red (255, 0, 0).
        QCOMPARE(child<AutoLabel>(frm, "lblMainTitle")->palette().color(QPalette::WindowText),
                 QColor(255, 0, 0));
        // A colour that cannot be read keeps the default look.
        QCOMPARE(child<AutoLabel>(frm, "lblSubTitle")->palette().color(QPalette::WindowText),
                 QColor(Qt::yellow));
        // The colour name clLime is read as pure green.
        QCOMPARE(child<AutoLabel>(frm, "lblLucky")->palette().color(QPalette::WindowText),
                 QColor(0, 255, 0));
        // A font size that cannot be parsed keeps the default of 35.
        QCOMPARE(child<AutoLabel>(frm, "lblLucky")->font().pointSize(), 35);
        // NotAllowRepeat=0 is checked through DrawOptions::read rather than through the window.
        QCOMPARE(DrawOptions::read().noRepeat, false);
    }

    void backgroundComesFromThePictureFolderWhenItExists() {
        UiTestEnv env;
        QDir().mkpath(env.dataDir() + "背景图片");
        QImage pic(64, 32, QImage::Format_RGB32);
        pic.fill(Qt::blue);
        // The picture is saved into the data folder's picture directory, so BackgroundPic names
        // only the file.
        QVERIFY(pic.save(env.dataDir() + "背景图片/蓝.png"));
        env.writeConfig("[Main]\nBackgroundPic=蓝.png\n");
        DrawScreen frm(testStore());
        frm.show();
        QCOMPARE(child<QLabel>(frm, "imgBg")->pixmap().size(), QSize(64, 32));
        // A name that no longer exists keeps the picture shown.
        env.writeConfig("[Main]\nBackgroundPic=gone.png\n");
        // loadScreenLayout reads the configuration again on the existing window. A name that
        // cannot be found leaves the current pixmap in place instead of going back to the built-in
        // one.
        frm.loadScreenLayout();
        QCOMPARE(child<QLabel>(frm, "imgBg")->pixmap().size(), QSize(64, 32));
    }

    void reloadingTheLayoutLeavesTheDrawAlone() {
        UiTestEnv env;
        DrawScreen frm(testStore());
        frm.show();
        // This text stands for a draw in progress, which reloading must not touch.
        child<AutoLabel>(frm, "lblCurrentPrize")->setRawText("准备抽取 X");
        env.writeConfig("[Main]\nMainTitle=新标题\n");
        frm.loadScreenLayout();
        QCOMPARE(child<AutoLabel>(frm, "lblMainTitle")->rawText(), QStringLiteral("新标题"));
        QCOMPARE(child<AutoLabel>(frm, "lblCurrentPrize")->rawText(), QStringLiteral("准备抽取 X"));
        // Reloading replaces the title texts, but the current-prize text and the Idle state
        // survive.
        QCOMPARE(frm.state(), DrawState::Idle);
    }

    void escapeTogglesFullScreen() {
        UiTestEnv env;
        DrawScreen frm(testStore());
        frm.show();
        QCOMPARE(child<QAction>(frm, "NFullWindow")->text(), QStringLiteral("进入全屏显示 (&ESC)"));
        // The key goes to the window itself. Full screen means a frameless window in the
        // full-screen state that covers the primary screen's geometry.
        QTest::keyClick(&frm, Qt::Key_Escape);
        QVERIFY(frm.isFullScreenMode());
        QVERIFY(frm.windowFlags() & Qt::FramelessWindowHint);
        // Never above its own windows and questions.
        QVERIFY(!(frm.windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(frm.windowState() & Qt::WindowFullScreen);
        QCOMPARE(frm.geometry(), QGuiApplication::primaryScreen()->geometry());
        QCOMPARE(child<QAction>(frm, "NFullWindow")->text(), QStringLiteral("退出全屏显示(&ESC)"));
        QTest::keyClick(&frm, Qt::Key_Escape);
        QVERIFY(!frm.isFullScreenMode());
        QVERIFY(!(frm.windowFlags() & Qt::FramelessWindowHint));
        QVERIFY(!(frm.windowFlags() & Qt::WindowStaysOnTopHint));
        // Changing window flags hides a Qt widget until it is shown again, so this checks that the
        // window is visible again after leaving full screen.
        QVERIFY(frm.isVisible());
        QCOMPARE(child<QAction>(frm, "NFullWindow")->text(), QStringLiteral("进入全屏显示(&ESC)"));
    }

    void doubleClicksToggleFullScreen() {
        UiTestEnv env;
        DrawScreen frm(testStore());
        frm.show();
        // A double-click on the prize picture and on the lucky label both toggle full screen, and
        // so does triggering the menu action.
        QTest::mouseDClick(child<QLabel>(frm, "imgPrizePic"), Qt::LeftButton);
        QVERIFY(frm.isFullScreenMode());
        QTest::mouseDClick(child<AutoLabel>(frm, "lblLucky"), Qt::LeftButton);
        QVERIFY(!frm.isFullScreenMode());
        child<QAction>(frm, "NFullWindow")->trigger();
        QVERIFY(frm.isFullScreenMode());
    }

    // The window is never shown here, because the menu already exists once the window is built.
    void popupMenuHasItsItemsInOrder() {
        UiTestEnv env;
        DrawScreen frm(testStore());
        QStringList items;
        for (QAction* a : child<QMenu>(frm, "pmMain")->actions()) {
            if (a->isSeparator()) {
                items << "-";
                continue;
            }
            // Each entry is recorded as name|text|on/off, and a separator as "-". Every other
            // entry must also carry an icon.
            items << a->objectName() + "|" + a->text() + "|" + (a->isEnabled() ? "on" : "off");
            QVERIFY2(!a->icon().isNull(), qPrintable(a->objectName()));
        }
        // Two entries start disabled: publishing the proof and returning to the draw screen.
        QCOMPARE(items, QStringList({"NPrize|第一步：设置奖项|on", "NName|第二步：设置名单 |on",
                                     "NOpenPrizeTask|第三步：开始抽奖|on",
                                     "NVerifyDraw|公证抽奖…|on", "NPublishProof|公布抽奖证明…|off",
                                     "-", "NShowLuckyName|显示中奖名单|on",
                                     "NReturnBack|返回抽奖界面|off", "NExportLucky|导出中奖名单|on",
                                     "NPrizeAgain|重新开始抽奖|on", "NExportLog|导出抽奖记录|on",
                                     "NBackupData|备份数据…|on", "NRestoreData|恢复数据…|on", "-",
                                     "NFullWindow|进入全屏显示 (&ESC)|on", "NSetting|系统设置|on",
                                     "-", "NCloseAll|退出程序|on"}));
        QCOMPARE(child<QMenu>(frm, "pmMain")->font().pointSize(), 11);
    }

    void clockShowsTheTime() {
        UiTestEnv env;
        DrawScreen frm(testStore());
        // Before any tick the clock reads all zeros.
        QCOMPARE(child<AutoLabel>(frm, "lblTime")->rawText(), QStringLiteral("00:00:00"));
        child<AutoLabel>(frm, "lblTime")->setRawText(QString());
        // Clearing the text and waiting up to 3 seconds shows that a timer fills it again. The
        // value must then be in hh:mm:ss form.
        QTRY_VERIFY_WITH_TIMEOUT(!child<AutoLabel>(frm, "lblTime")->rawText().isEmpty(), 3000);
        QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$")
                    .match(child<AutoLabel>(frm, "lblTime")->rawText())
                    .hasMatch());
    }
};

QTEST_MAIN(TestFrmMain)
#include "test_drawscreen.moc"
