#include "TestSupport.h"

#include "app/AppRoot.h"
#include "app/StartUp.h"
#include "core/store/Connection.h"
#include "core/store/Schema.h"
#include "core/store/Statements.h"
#include "core/store/Store.h"
#include "core/support/ProgramLock.h"
#include "ui/common/Dialogs.h"
#include "ui/draw/DrawScreen.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <functional>
#include <optional>

namespace {

// Calls `seen` at every paint of `window`.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* window, std::function<void()> seen)
        : m_window(window), m_seen(std::move(seen)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_window && event->type() == QEvent::Paint)
            m_seen();
        return false;
    }

private:
    QWidget* m_window;
    std::function<void()> m_seen;
};

} // namespace

// Starting the program on a folder another copy already uses.
class TestStartUp : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aSecondStartSaysSoAndEnds() {
        UiTestEnv env;
        ProgramLock running;
        QVERIFY(claimProgramFolder(running));
        QVERIFY(Dialogs::Script::log().isEmpty());

        ProgramLock second;
        QVERIFY(!claimProgramFolder(second));
        QCOMPARE(Dialogs::Script::texts(Dialogs::Kind::Error),
                 QStringList({QString::fromUtf8(kAlreadyRunningText)}));
        QCOMPARE(Dialogs::Script::log().first().caption, QStringLiteral("错误"));
    }

    // A data file that cannot be used: the start says so and the program
    // runs on with its windows.
    void aFaultyDataFileIsToldAtStart_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("told");
        QTest::newRow("a page zeroed") << "zeroed"
                                       << "”已损坏（完整性检查未通过）";
        QTest::newRow("another key") << "key"
                                     << "”无法读取：它不是用本程序的密钥加密的数据库";
        QTest::newRow("a folder") << "folder"
                                  << "”是一个文件夹，不是数据文件。";
    }
    void aFaultyDataFileIsToldAtStart() {
        QFETCH(QString, fault);
        QFETCH(QString, told);
        UiTestEnv env;
        env.addNames(QStringList(300, QString()).replaceInStrings(QString(), "名单名单名单名单"));
        closeDatabaseConnections();
        const QString path = env.dataDir() + "Data.dll";
        if (fault == "zeroed") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            f.seek(2 * 4096);
            f.write(QByteArray(4096, '\0'));
        } else if (fault == "key") {
            setDatabaseKey("another key");
        } else {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkpath(path));
        }
        // As the program starts: the screen first, then the data file.
        AppRoot root(AppRoot::Start::AfterFirstFrame);
        root.drawScreen()->show();
        QVERIFY(Dialogs::Script::log().isEmpty());
        QTRY_VERIFY(root.startUpFinished());
        QTest::qWait(50);
        setDatabaseKey(QByteArray());
        // Told once, in words, while the windows were made; the draw screen
        // is up and answers.
        const QStringList errors = Dialogs::Script::texts(Dialogs::Kind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().startsWith("数据文件“" + path + told), qPrintable(errors.first()));
        QVERIFY(root.drawScreen()->isVisible());
        QVERIFY(root.prizeList() && root.nameList());
    }

    // The draw screen is painted before the data file is opened and the other
    // windows are made; they follow its first frame.
    void theOtherWindowsFollowTheFirstFrame() {
        UiTestEnv env;
        closeDatabaseConnections();
        AppRoot root(AppRoot::Start::AfterFirstFrame);
        QVERIFY(!root.startUpFinished());
        QVERIFY(!root.prizeList() && !root.nameList() && !root.settings());
        // Whether the program was complete when the screen painted its first frame.
        std::optional<bool> completeAtFirstFrame;
        PaintWatch watch(root.drawScreen(), [&] {
            if (!completeAtFirstFrame)
                completeAtFirstFrame = root.startUpFinished();
        });
        root.drawScreen()->show();
        QVERIFY(QTest::qWaitForWindowExposed(root.drawScreen()));
        QTRY_VERIFY(root.startUpFinished());
        QCOMPARE(completeAtFirstFrame, std::optional<bool>(false));
        QVERIFY(root.prizeList() && root.nameList() && root.settings() && root.prizeEditor() &&
                root.nameImport() && root.numberGenerator());
        QVERIFY(Dialogs::Script::log().isEmpty());
    }

    // A draw screen that is never painted does not keep the program incomplete.
    void withoutAFrameTheStartCompletesAllTheSame() {
        UiTestEnv env;
        AppRoot root(AppRoot::Start::AfterFirstFrame);
        QVERIFY(!root.startUpFinished());
        QTRY_VERIFY_WITH_TIMEOUT(root.startUpFinished(), 3000);
        QVERIFY(root.prizeList() && root.nameList());
    }

    // The check of the data file runs beside the screen: while another
    // program holds the file, the screen keeps handling its events, says what
    // it waits for, and the start completes once the file is free.
    void theScreenRepaintsWhileTheDataFileIsChecked() {
        UiTestEnv env;
        env.addNames({"张三", "李四"});
        closeDatabaseConnections();
        OtherProgram other(env);
        QCOMPARE(other.exec("BEGIN EXCLUSIVE"), QString()); // readers wait too
        int ticks = 0;
        bool progressSeen = false;
        QTimer timer;
        timer.setInterval(10);
        connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == "frmStartCheck" && w->isVisible() && !progressSeen) {
                    progressSeen = true;
                    QVERIFY(w->findChild<QLabel*>("lblStartCheck"));
                    QCOMPARE(w->findChild<QLabel*>("lblStartCheck")->text(),
                             QStringLiteral("正在打开并检查数据文件，请稍候…"));
                    QVERIFY(w->isModal());
                    other.exec("COMMIT"); // the other program lets go
                }
        });
        timer.start();
        Store store;
        QVERIFY(openDataFile(store));
        QVERIFY(progressSeen);
        QVERIFY(ticks > 0);
        QCOMPARE(Dialogs::Script::log().size(), 0);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(w->objectName() != "frmStartCheck" || !w->isVisible());
        QCOMPARE(store.participants(false).size(), 2); // usable from here
    }

    // A key pressed before that frame finds the program complete and is not lost.
    void aKeyBeforeTheFirstFrameFinishesTheStartFirst() {
        UiTestEnv env;
        env.addPrize("一等奖", 3, 3, 1);
        env.addNames({"张三", "李四", "王五", "赵六"});
        closeDatabaseConnections();
        AppRoot root(AppRoot::Start::AfterFirstFrame);
        DrawScreen& frm = *root.drawScreen();
        frm.show();
        QTest::keyClick(&frm, Qt::Key_Space); // before any event is processed
        QVERIFY(root.startUpFinished());
        QCOMPARE(frm.state(), DrawState::Ready);
        QTest::keyClick(&frm, Qt::Key_Space);
        QCOMPARE(frm.state(), DrawState::Rolling);
    }
};

QTEST_MAIN(TestStartUp)
#include "test_startup.moc"
