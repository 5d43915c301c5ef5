#include "TestSupport.h"

#include "app/StartUp.h"
#include "core/support/ProgramLock.h"
#include "ui/common/Dialogs.h"

#include <QTest>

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
};

QTEST_MAIN(TestStartUp)
#include "test_startup.moc"
