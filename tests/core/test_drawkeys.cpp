/*
 * Checks, row by row, which DrawKeyAction drawKeyAction returns for a key code and its auto-repeat
 * flag: a fresh Space or PageDown steps the draw, a fresh Escape toggles full screen, and any held
 * key or any other key does nothing.
 */
#include "core/draw/DrawKeys.h"

#include <QTest>

// Registers DrawKeyAction with Qt's meta-type system so it can be a QTest data column and be read
// back with QFETCH.
Q_DECLARE_METATYPE(DrawKeyAction)

// Which key presses drive the draw screen.
class TestDrawKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("autoRepeat");
        QTest::addColumn<DrawKeyAction>("action");
        // Each acting key has a held row as well, so an auto-repeated press is shown to give None
        // rather than a second action.
        QTest::newRow("space") << int(Qt::Key_Space) << false << DrawKeyAction::Step;
        QTest::newRow("space held") << int(Qt::Key_Space) << true << DrawKeyAction::None;
        QTest::newRow("page down") << int(Qt::Key_PageDown) << false << DrawKeyAction::Step;
        QTest::newRow("page down held") << int(Qt::Key_PageDown) << true << DrawKeyAction::None;
        QTest::newRow("page up") << int(Qt::Key_PageUp) << false << DrawKeyAction::None;
        QTest::newRow("escape") << int(Qt::Key_Escape) << false << DrawKeyAction::ToggleFullScreen;
        QTest::newRow("escape held") << int(Qt::Key_Escape) << true << DrawKeyAction::None;
        QTest::newRow("enter") << int(Qt::Key_Return) << false << DrawKeyAction::None;
        QTest::newRow("letter") << int(Qt::Key_A) << false << DrawKeyAction::None;
    }
    void keys() {
        QFETCH(int, key);
        QFETCH(bool, autoRepeat);
        QFETCH(DrawKeyAction, action);
        QCOMPARE(drawKeyAction(key, autoRepeat), action);
    }
};

QTEST_GUILESS_MAIN(TestDrawKeys)
#include "test_drawkeys.moc"
