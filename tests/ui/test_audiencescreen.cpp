/*
 * Runs the draw screen under Qt's offscreen platform with two fake screens, a laptop at the origin
 * and a projector to its right, and checks where windows land. main writes the screen list to a
 * temporary JSON file and points QT_QPA_PLATFORM at it before QApplication exists, so every slot
 * sees exactly these two screens. The data-driven slot writes an AudienceScreen entry into the
 * config and shows a DrawScreen at the origin. It then expects full screen on the projector only
 * when the name matches a connected screen, with child dialogs still opening on the laptop.
 */
#include "TestSupport.h"

#include "ui/draw/AudienceScreen.h"
#include "ui/draw/DrawScreen.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The fake screens: the operator's laptop (primary) and a projector right of it.
const char* kScreens = R"({
  "screens": [
    {"name": "laptop", "x": 0, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
    {"name": "projector", "x": 1280, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}
  ]
})";

// Linear search by screen name; gives nullptr when no screen has that name, which the first slot
// rules out before the others dereference the result.
QScreen* screenNamed(const QString& name) {
    for (QScreen* s : QGuiApplication::screens())
        if (s->name() == name)
            return s;
    return nullptr;
}

// Picks the screen that holds the frame's centre, e.g. a 400x300 dialog near the origin has its
// centre inside x 0..1280, so the laptop's rectangle comes back.
QRect screenOf(const QWidget& w) {
    return QGuiApplication::screenAt(w.frameGeometry().center())->geometry();
}

} // namespace

// Two screens: the draw screen fills the audience's, the rest keeps to the
// operator's; with no choice nothing moves.
class TestAudienceScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // If the platform ignored the config file, every later screen comparison would be meaningless,
    // so this premise is checked first.
    void twoFakeScreens() {
        QCOMPARE(QGuiApplication::screens().size(), 2);
        QVERIFY(screenNamed("laptop") && screenNamed("projector"));
    }

    void theDrawScreenFillsTheChosenScreen_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<bool>("onProjector");
        QTest::newRow("projector chosen") << "AudienceScreen=projector\n" << true;
        QTest::newRow("nothing chosen") << "" << false;
        // A name no connected screen has must behave exactly like no choice.
        QTest::newRow("a screen not connected") << "AudienceScreen=HDMI-7\n" << false;
    }
    void theDrawScreenFillsTheChosenScreen() {
        QFETCH(QString, config);
        QFETCH(bool, onProjector);
        UiTestEnv env;
        env.writeConfig("[Main]\n" + config);
        DrawScreen frm(testStore());
        // Starting on the laptop makes a move to the projector (x 1280) observable.
        frm.move(0, 0);
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QCoreApplication::processEvents();
        if (onProjector) {
            // QTRY because the move may land after a few event rounds; the target rectangle is
            // 1280,0 1920x1080.
            QTRY_COMPARE(frm.geometry(), screenNamed("projector")->geometry());
            QVERIFY(frm.isFullScreenMode());
            QCOMPARE(frm.audienceScreen()->audience(), screenNamed("projector"));
            // A window opened from the draw screen comes up on the laptop.
            QDialog dialog(&frm);
            dialog.resize(400, 300);
            dialog.show();
            QCOMPARE(screenOf(dialog), screenNamed("laptop")->geometry());
            dialog.hide();
            // Back from full screen it stays on the projector.
            frm.toggleFullScreen();
            // Only the centre is checked, since the windowed geometry need not equal the screen
            // rectangle.
            QTRY_VERIFY(screenNamed("projector")->geometry().contains(frm.geometry().center()));
        } else {
            QVERIFY(!frm.isFullScreenMode());
            QCOMPARE(frm.audienceScreen()->audience(), nullptr);
            QVERIFY(screenNamed("laptop")->geometry().contains(frm.geometry().topLeft()));
            QDialog dialog(&frm);
            dialog.resize(400, 300);
            // x 1500 lies on the projector, past the laptop's 1280 width, so nothing pulled it
            // back to the laptop.
            dialog.move(1500, 100); // where it was put stays
            dialog.show();
            QCOMPARE(dialog.pos(), QPoint(1500, 100));
        }
    }
};

int main(int argc, char** argv) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screens.json"));
    QFile file(path);
    // A failed open or write ends the run with status 1 before any test runs.
    if (!file.open(QIODevice::WriteOnly) || file.write(kScreens) < 0)
        return 1;
    file.close();
    // Must be set before QApplication is built, because the platform plugin is chosen then;
    // configfile names the JSON written above.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + path.toLocal8Bit());
    QApplication app(argc, argv);
    TestAudienceScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_audiencescreen.moc"
