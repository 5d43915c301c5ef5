// A disk that fills up for real while a round is recorded. Run through
// support/with_small_disk.sh, which gives the test a small tmpfs of its own;
// run by hand without it, every case is skipped.
#include "TestSupport.h"

#include "core/store/Connection.h"
#include "core/store/Schema.h"
#include "core/store/Statements.h"
#include "core/store/Store.h"
#include "ui/common/AutoLabel.h"
#include "ui/common/Dialogs.h"
#include "ui/draw/DrawScreen.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

using Dialogs::Kind;
const QString kRecordFailed = QStringLiteral("本轮中奖名单未能保存，本轮没有记录任何人。");
const QString kDiskFull = QStringLiteral("database or disk is full");

QString smallDisk() {
    return qEnvironmentVariable("QUORVA_SMALL_DISK");
}

qint64 freeBytes() {
    struct statvfs st;
    if (::statvfs(QFile::encodeName(smallDisk()).constData(), &st) != 0)
        return -1;
    return qint64(st.f_bavail) * qint64(st.f_frsize);
}

// One file on the small disk that takes every free block, less `leave`
// bytes given back; removed when it goes.
class DiskFiller {
public:
    DiskFiller() : m_path(QFile::encodeName(smallDisk() + "/filler")) {}
    ~DiskFiller() { release(); }
    DiskFiller(const DiskFiller&) = delete;
    DiskFiller& operator=(const DiskFiller&) = delete;

    // True when the disk refused more and then had `leave` bytes given back.
    bool fill(qint64 leave) {
        release();
        const int fd = ::open(m_path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(64 * 1024, 'x');
        off_t size = 0;
        bool full = false;
        for (int chunk = int(block.size()); chunk > 0 && !full;) {
            const ssize_t n = ::write(fd, block.constData(), size_t(chunk));
            if (n > 0)
                size += n;
            else if (n < 0 && errno == ENOSPC && chunk > 1)
                chunk /= 2; // the last blocks take smaller pieces
            else
                full = n < 0 && errno == ENOSPC;
        }
        const bool given = full && ::ftruncate(fd, std::max<off_t>(0, size - leave)) == 0;
        ::close(fd);
        return given;
    }
    void release() { ::unlink(m_path.constData()); }

private:
    QByteArray m_path;
};

// `count` entries in one statement (many single inserts would take long).
void addManyNames(TestEnv& env, int count) {
    env.exec(QStringLiteral("insert into tb_Name(Title) "
                            "with recursive n(i) as (select 1 union all select i + 1 from n "
                            "where i < %1) select '参加者' || substr('0000' || i, -5) from n")
                 .arg(count));
}

QString integrity(TestEnv& env) {
    return env.column("PRAGMA integrity_check").join('\n');
}

void space(DrawScreen& frm) {
    QTest::keyClick(&frm, Qt::Key_Space);
}

// The names on the screen: the centre text and the columns beside it.
QStringList shownLines(DrawScreen& frm) {
    QStringList out;
    for (const AutoLabel* l : frm.findChildren<AutoLabel*>())
        if (l->objectName().startsWith(QStringLiteral("lblLucky")) && l->isVisible())
            out << l->rawText().split("\r\n", Qt::SkipEmptyParts);
    return out;
}

QSet<QString> winnersOf(TestEnv& env, const QString& prizeId) {
    const QStringList w = env.column("select Title from tb_Name where PrizeID = " + prizeId);
    return QSet<QString>(w.begin(), w.end());
}

} // namespace

class TestDiskFull : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        if (smallDisk().isEmpty())
            QSKIP("needs a small disk of its own: run it through tests/support/with_small_disk.sh");
        QVERIFY2(QDir::tempPath().startsWith(smallDisk()),
                 "the program folder must lie on the small disk (TMPDIR)");
    }

    // Space stops a big round while the disk has no room left: one message
    // with the engine's reason, nobody recorded, the data file whole and its
    // earlier winners kept, the names still on the screen; once room is
    // made, the next Space records exactly those names.
    void aFullDiskAtAStopIsOneMessageAndSpaceRetries() {
        UiTestEnv env;
        addManyNames(env, 4000);
        const QString earlier = env.addPrize("一等奖", 3, 3, 1);
        QVERIFY(
            testStore()
                .recordRound(earlier.toLongLong(), {"参加者00001", "参加者00002", "参加者00003"}, 1)
                .result.ok);
        const QString id = env.addPrize("纪念奖", 800, 800, 2);
        const QString logRows = env.scalar("select count(*) from tb_DrawLog");
        QCOMPARE(logRows, QStringLiteral("3"));

        DrawScreen frm(testStore());
        frm.show();
        space(frm);
        QCOMPARE(QString::number(frm.session().prize().id), id);
        space(frm);
        QCOMPARE(frm.state(), DrawState::Rolling);
        QTRY_VERIFY_WITH_TIMEOUT(frm.session().picks().size() == 800, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(shownLines(frm).size(), 800, 10000);

        DiskFiller filler;
        QVERIFY(filler.fill(0));
        QCOMPARE(freeBytes(), 0);
        space(frm);
        const QStringList shown = shownLines(frm);
        QCOMPARE(shown.size(), 800);

        const QStringList messages = Dialogs::Script::texts(Kind::Message);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(kRecordFailed) && messages[0].contains(kDiskFull),
                 qPrintable(messages[0]));
        QCOMPARE(frm.state(), DrawState::RecordFailed);
        QCOMPARE(winnersOf(env, id).size(), 0);
        QCOMPARE(winnersOf(env, earlier).size(), 3);
        QCOMPARE(env.scalar("select count(*) from tb_DrawLog"), logRows);
        QCOMPARE(integrity(env), QStringLiteral("ok")); // read while the disk is still full
        QTest::qWait(250);                              // no tick replaces the names
        QCOMPARE(shownLines(frm), shown);

        filler.release();
        space(frm);
        QCOMPARE(winnersOf(env, id), QSet<QString>(shown.begin(), shown.end()));
        QCOMPARE(winnersOf(env, earlier).size(), 3);
        QCOMPARE(env.scalar("select count(*) from tb_DrawLog").toInt(), 3 + 800);
        QCOMPARE(Dialogs::Script::texts(Kind::Message).size(), 1);
        QCOMPARE(frm.state(), DrawState::AllDrawn);
        QCOMPARE(integrity(env), QStringLiteral("ok"));
    }

    // The same round tried with ever more room left, a block at a time: the
    // disk then runs out at every point of the recording, from the first
    // change of the rollback journal to the commit that writes the file.
    // Each try records the whole round or nothing, and leaves a sound file.
    void aRoundIsWholeOrNothingWhereverTheDiskRunsOut() {
        TestEnv env;
        addManyNames(env, 3000);
        const QString id = env.addPrize("纪念奖", 600, 600, 1);
        QStringList titles;
        for (int i = 1; titles.size() < 600; i += 5) // spread over every page of the table
            titles << "参加者" + QStringLiteral("%1").arg(i, 5, 10, QLatin1Char('0'));

        DiskFiller filler;
        QSet<QString> failedAt; // the statements the disk ran out in
        int tries = 0;
        for (qint64 leave = 0;; leave += 4096) {
            QVERIFY2(leave < 4 * 1024 * 1024, "the round never found room");
            QVERIFY(filler.fill(leave));
            QCOMPARE(freeBytes(), leave);
            const RoundRecord r = testStore().recordRound(id.toLongLong(), titles, 1);
            ++tries;
            QCOMPARE(integrity(env), QStringLiteral("ok"));
            if (r.result.ok) {
                QCOMPARE(r.recorded, titles);
                break;
            }
            QVERIFY2(r.result.error.endsWith("\": " + kDiskFull), qPrintable(r.result.error));
            QVERIFY(r.recorded.isEmpty());
            QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID is not null"),
                     QStringLiteral("0"));
            QCOMPARE(env.scalar("select count(*) from tb_DrawLog"), QStringLiteral("0"));
            failedAt << QRegularExpression("\"\\s*(\\w+)").match(r.result.error).captured(1);
        }
        filler.release();
        QCOMPARE(winnersOf(env, id), QSet<QString>(titles.begin(), titles.end()));
        QCOMPARE(env.scalar("select count(*) from tb_DrawLog"), QStringLiteral("600"));
        // Both a winner's statement and the commit ran out of room.
        QVERIFY2(failedAt.contains("update") && failedAt.contains("COMMIT"),
                 qPrintable(QStringList(failedAt.begin(), failedAt.end()).join(", ") + " in " +
                            QString::number(tries) + " tries"));
    }
};

QTEST_MAIN(TestDiskFull)
#include "test_diskfull.moc"
