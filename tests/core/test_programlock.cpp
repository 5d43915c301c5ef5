/*
 * Checks ProgramLock, which lets one holder at a time claim the lock file of the program folder:
 * tryLock answers Held or HeldElsewhere, and the claim ends when its holder is destroyed. The
 * flock command acts as another process, both probing the lock from outside and holding it itself.
 */
#include "CoreTestSupport.h"

#include "core/support/ProgramLock.h"

#include <QProcess>
#include <QTest>

// One copy of the program per program folder, across processes.
class TestProgramLock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aSecondCopyFindsTheFolderHeld() {
        TestEnv env;
        {
            ProgramLock first;
            QCOMPARE(first.tryLock(), ProgramLock::Outcome::Held);
            QCOMPARE(first.tryLock(), ProgramLock::Outcome::Held);
            ProgramLock second;
            // A second ProgramLock in the same process is refused as well, not only another
            // process.
            QCOMPARE(second.tryLock(), ProgramLock::Outcome::HeldElsewhere);
            // Another process sees it held too.
            QCOMPARE(QProcess::execute("flock", {"-n", ProgramLock::lockFilePath(), "true"}), 1);
        }
        // Released with its holder.
        QCOMPARE(QProcess::execute("flock", {"-n", ProgramLock::lockFilePath(), "true"}), 0);
        ProgramLock again;
        QCOMPARE(again.tryLock(), ProgramLock::Outcome::Held);
    }

    void aFolderHeldByAnotherProcessIsRefusedUntilItEnds() {
        TestEnv env;
        QProcess other;
        // flock holds the lock while its shell waits for a line on stdin; the echoed "held" shows
        // the lock is taken before tryLock runs.
        other.start("flock", {ProgramLock::lockFilePath(), "-c", "echo held; read line"});
        QVERIFY(other.waitForReadyRead(10000));
        QCOMPARE(other.readAll(), QByteArray("held\n"));
        {
            ProgramLock mine;
            QCOMPARE(mine.tryLock(), ProgramLock::Outcome::HeldElsewhere);
        }
        other.closeWriteChannel(); // the other copy ends
        QVERIFY(other.waitForFinished(10000));
        ProgramLock mine;
        QCOMPARE(mine.tryLock(), ProgramLock::Outcome::Held);
    }

    void otherFoldersAreFree() {
        TestEnv first;
        ProgramLock a;
        QCOMPARE(a.tryLock(), ProgramLock::Outcome::Held);
        TestEnv second; // points the program at another folder
        ProgramLock b;
        QCOMPARE(b.tryLock(), ProgramLock::Outcome::Held);
    }
};

QTEST_GUILESS_MAIN(TestProgramLock)
#include "test_programlock.moc"
