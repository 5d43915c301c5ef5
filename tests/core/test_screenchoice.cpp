/*
 * Checks chooseScreens, which takes the connected screens and a chosen name and returns an
 * audience index and an admin index, and screenLabel, which builds the text shown for one screen.
 * The data table pairs a screen list and a chosen name with the two expected indices, where -1 in
 * both means no split is made. Whenever an audience screen is picked, the test also requires the
 * admin screen to be a different one.
 */
#include "core/draw/ScreenChoice.h"

#include <QTest>

namespace {

// The rectangles place the screens side by side: the projector starts at x 1366, where the
// laptop's width ends, and the third screen at 1366 + 1920 = 3286. The third field is true only
// for the laptop, which the label test shows as the primary.
const ScreenInfo kLaptop{QStringLiteral("eDP-1"), QRect(0, 0, 1366, 768), true};
const ScreenInfo kProjector{QStringLiteral("HDMI-1"), QRect(1366, 0, 1920, 1080), false};
const ScreenInfo kThird{QStringLiteral("DP-2"), QRect(3286, 0, 1280, 1024), false};

} // namespace

// Registers the list type with the meta-type system so that QTest can hold it in a data column.
Q_DECLARE_METATYPE(QList<ScreenInfo>)

// Which screen the audience sees and where the operator's windows go.
class TestScreenChoice : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void choice_data() {
        QTest::addColumn<QList<ScreenInfo>>("screens");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("audience");
        QTest::addColumn<int>("admin");
        const QString hdmi = kProjector.name;
        // With one screen there is nothing to split, so every chosen name gives -1 for both: none,
        // the screen's own name, or a screen not connected.
        QTest::newRow("one screen, nothing chosen") << QList<ScreenInfo>{kLaptop} << "" << -1 << -1;
        QTest::newRow("one screen, its own name chosen")
            << QList<ScreenInfo>{kLaptop} << kLaptop.name << -1 << -1;
        QTest::newRow("one screen, projector chosen but away")
            << QList<ScreenInfo>{kLaptop} << hdmi << -1 << -1;
        // Two screens are not enough on their own: without a matching name, no split is made.
        QTest::newRow("two screens, nothing chosen")
            << QList<ScreenInfo>{kLaptop, kProjector} << "" << -1 << -1;
        QTest::newRow("two screens, projector chosen")
            << QList<ScreenInfo>{kLaptop, kProjector} << hdmi << 1 << 0;
        // The indices follow list position, not role, so the same two screens in reverse order
        // swap the results.
        QTest::newRow("two screens, projector listed first")
            << QList<ScreenInfo>{kProjector, kLaptop} << hdmi << 0 << 1;
        // The primary may go to the audience, and the operator then gets the other screen.
        QTest::newRow("two screens, the primary chosen for the audience")
            << QList<ScreenInfo>{kLaptop, kProjector} << kLaptop.name << 0 << 1;
        QTest::newRow("two screens, an unknown name")
            << QList<ScreenInfo>{kLaptop, kProjector} << "VGA-9" << -1 << -1;
        // Matching is case-sensitive: a lowercase spelling of the projector's name finds nothing.
        QTest::newRow("names are matched exactly")
            << QList<ScreenInfo>{kLaptop, kProjector} << "hdmi-1" << -1 << -1;
        // With three screens the operator gets the primary at index 2, not the first unchosen
        // entry at index 0.
        QTest::newRow("three screens: the operator keeps the primary")
            << QList<ScreenInfo>{kThird, kProjector, kLaptop} << hdmi << 1 << 2;
    }
    void choice() {
        QFETCH(QList<ScreenInfo>, screens);
        QFETCH(QString, chosen);
        QFETCH(int, audience);
        QFETCH(int, admin);
        const ScreenChoice c = chooseScreens(screens, chosen);
        QCOMPARE(c.audience, audience);
        QCOMPARE(c.admin, admin);
        // The two indices are compared only when a split was made, since both are -1 otherwise.
        if (c.audience >= 0)
            QVERIFY(c.admin != c.audience);
    }

    void labels() {
        // The label counts screens from one, so index 1 shows as screen 2. It adds the name and
        // the pixel size, and appends the primary marker only for the primary screen.
        QCOMPARE(screenLabel(kProjector, 1), QStringLiteral("屏幕 2：HDMI-1（1920×1080）"));
        QCOMPARE(screenLabel(kLaptop, 0), QStringLiteral("屏幕 1：eDP-1（1366×768） 主屏幕"));
    }
};

// Runs the tests without creating an application object, since neither function under test needs
// one.
QTEST_APPLESS_MAIN(TestScreenChoice)
#include "test_screenchoice.moc"
