/*
 * Runs the verifiable draw session end to end against the test store. It covers refusing a
 * commitment when the data cannot be used for one, a full commit, confirm, draw, void and publish
 * cycle whose file ProofChecker must accept, and resuming after the process is killed. Event
 * builds the shared roster and prizes. drawRound takes the next draw from the session state and
 * records it, as the draw screen does. A session must be committed and then confirmed with entropy
 * before rounds are drawn, and publishing closes the commitment.
 */
#include "CoreTestSupport.h"

#include "core/store/Connection.h"
#include "core/store/Statements.h"
#include "core/store/Store.h"
#include "core/verify/ProofChecker.h"
#include "core/verify/VerifiableSession.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// 40 participants, a first prize of 3 in one round, a second of 4 in two.
struct Event {
    TestEnv env;
    qint64 first = 0;
    qint64 second = 0;
    // The titles are padded to two digits, giving 01 to 40, so the SQL set-ups below can name a
    // guest exactly.
    Event() {
        QStringList names;
        for (int i = 1; i <= 40; ++i)
            names << QStringLiteral("嘉宾%1").arg(i, 2, 10, QLatin1Char('0'));
        env.addNames(names);
        first = env.addPrize(QStringLiteral("一等奖"), 3, 3, 1).toLongLong();
        second = env.addPrize(QStringLiteral("二等奖"), 4, 2, 2).toLongLong();
    }
};

// The next round of the prize, drawn and recorded as the draw screen does.
ProofEvent drawRound(VerifiableSession& s, qint64 prize, int announced) {
    // nextDraw derives the event from the session state alone, and record stores it. A failed
    // record ends the whole run through qFatal, since no later step could hold.
    const ProofEvent e = VerifiableSession::nextDraw(s.state(), prize, announced);
    const RoundRecord r = s.record(e);
    if (!r.result)
        qFatal("%s", qPrintable(r.result.error));
    return e;
}

// Looks up a name's row id from its title, so that a winner returned by the draw can be voided by
// id.
qint64 nameId(TestEnv& env, const QString& title) {
    return env.scalar(QStringLiteral("select id from tb_Name where Title = '%1'").arg(title))
        .toLongLong();
}

// A file that cannot be opened gives an empty list of checks.
QList<ProofChecker::Check> checkFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return ProofChecker::checkFile(f.readAll());
}

} // namespace

class TestVerifiableSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aCommitmentNeedsACleanStart_data() {
        QTest::addColumn<QString>("setUp");
        QTest::addColumn<bool>("noRepeat");
        QTest::addColumn<QString>("reason");
        // Each row's set-up is SQL split on ';' and run before the commit; noRepeat goes to
        // commit, and reason is the exact refusal expected.
        QTest::newRow("winners present")
            << QStringLiteral("update tb_Name set PrizeID = (select min(id) from tb_Prize) where "
                              "Title = '嘉宾01'")
            << true
            << QStringLiteral("已有中奖记录。请先清空中奖记录（包括作废记录），再进行公证抽奖。");
        QTest::newRow("a void present")
            << QStringLiteral("update tb_Name set VoidPrizeID = 1 where Title = '嘉宾01'") << true
            << QStringLiteral("已有作废记录。请先清空中奖记录（包括作废记录），再进行公证抽奖。");
        QTest::newRow("repeat wins allowed")
            << QString() << false
            << QStringLiteral("公证抽奖要求每人最多中奖一次：请先在奖项设置中勾选"
                              "“限制每人只能中奖一次”。");
        // The duplicate title is inserted directly rather than through the store, and commit
        // refuses a roster that names someone twice.
        QTest::newRow("a namesake stored by another client")
            << QStringLiteral("insert into tb_Name(Title) values('嘉宾01')") << true
            << QStringLiteral("名单或奖项无法用于公证抽奖：the roster names twice: 嘉宾01");
        QTest::newRow("a prize's group holding a bar")
            << QStringLiteral("update tb_Prize set Groups = '市场|销售'") << true
            << QStringLiteral("部门名称“市场|销售”含有“|”，无法用于公证抽奖。");
    }
    void aCommitmentNeedsACleanStart() {
        QFETCH(QString, setUp);
        QFETCH(bool, noRepeat);
        QFETCH(QString, reason);
        Event event;
        // An empty set-up yields no statements, because SkipEmptyParts drops the empty piece.
        for (const QString& statement : setUp.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            event.env.exec(statement);
        VerifiableSession s(testStore());
        QCOMPARE(s.commit(noRepeat), reason);
        // After a refusal, nothing may stay open, either in the session or in the store.
        QVERIFY(!s.open());
        QVERIFY(!testStore().commitmentOpen());
    }

    // The whole mode: commit, confirm, three rounds, a void and its
    // replacement, a prize added and drawn, publish; the file checks out.
    void aWholeEventPublishesAProofThatHolds() {
        Event event;
        VerifiableSession s(testStore());
        QCOMPARE(s.commit(true), QString());
        QVERIFY(s.open());
        QVERIFY(!s.confirmed());
        // 19 characters is four groups of four hex digits plus three dashes, the shape shortCode
        // produces.
        QCOMPARE(s.shortCode().size(), 19);
        QCOMPARE(s.confirm(QStringLiteral("   ")), QStringLiteral("请输入现场随机数。"));
        // Blanks at both ends are trimmed and inner blanks are kept, as the entropy check on the
        // next line shows.
        QCOMPARE(s.confirm(QStringLiteral("  6 6 2 1 ")), QString());
        QCOMPARE(s.proof().entropy, QStringLiteral("6 6 2 1"));
        // While this commitment is unpublished, a second one is refused.
        QCOMPARE(s.cannotCommitReason(true),
                 QStringLiteral("已有未公布的抽奖承诺，请先公布抽奖证明。"));

        const ProofEvent r1 = drawRound(s, event.first, 3);
        const ProofEvent r2 = drawRound(s, event.second, 2);
        // The second prize has 4 places at 2 a round, so rounds 2 and 3 fill it, and this round's
        // number is 3.
        const ProofEvent r3 = drawRound(s, event.second, 2);
        QCOMPARE(r3.n, 3);
        QCOMPARE(r1.winners.size(), 3);
        QString error;
        QCOMPARE(s.voidWinner(nameId(event.env, r2.winners[0]), event.second, &error),
                 VoidOutcome::Voided);
        // The void frees one place of the second prize, so the replacement round draws exactly one
        // and never the voided person.
        const ProofEvent replacement = drawRound(s, event.second, 1);
        QCOMPARE(replacement.count, 1);
        QVERIFY(!replacement.winners.contains(r2.winners[0]));
        const qint64 third = event.env.addPrize(QStringLiteral("三等奖"), 2, 2, 3).toLongLong();
        // A prize added after the commitment must be reported to the session with prizeStored
        // before it can be drawn.
        QVERIFY(s.prizeStored(third).ok);
        // Announcing 5 for a prize with 2 places still draws 2.
        const ProofEvent r5 = drawRound(s, third, 5);
        QCOMPARE(r5.count, 2);
        // 3 + 4 + 2 = 9 holders: the voided winner no longer holds a prize, and the replacement
        // does.
        QCOMPARE(event.env.scalar(QStringLiteral("select count(*) from tb_Name where PrizeID is "
                                                 "not null")),
                 QStringLiteral("9"));

        const QString path = event.env.dir() + QStringLiteral("proof.json");
        const std::optional<QByteArray> digest = s.publish(path, &error);
        QVERIFY2(digest.has_value(), qPrintable(error));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // publish returns the hex SHA-256 of the file exactly as written.
        QCOMPARE(*digest,
                 QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex());
        const QList<ProofChecker::Check> checks = checkFile(path);
        // The number of checks grows with what was recorded, and every single check must hold.
        QCOMPARE(checks.size(), 6 + 7);
        for (const ProofChecker::Check& c : checks)
            QVERIFY2(c.ok, qPrintable(c.text()));
        QVERIFY(!s.open());
        QVERIFY(!testStore().commitmentOpen());
    }

    // The program killed in the middle of the event: the next start resumes
    // the commitment, finishes, and the proof holds.
    void aKilledProgramResumes() {
        Event event;
        {
            VerifiableSession s(testStore());
            QCOMPARE(s.commit(true), QString());
            QCOMPARE(s.confirm(QStringLiteral("42")), QString());
        }
        // Closing the connections before fork keeps the child from inheriting the parent's open
        // database handles; each process opens its own through testStore.
        closeDatabaseConnections();
        const pid_t child = fork();
        QVERIFY(child >= 0);
        // The child resumes, records draws 1 and 2, and then dies by SIGKILL with no cleanup;
        // _exit is reached only if raise returns.
        if (child == 0) {
            VerifiableSession s(testStore());
            s.resume();
            drawRound(s, event.first, 3);
            drawRound(s, event.second, 2);
            ::raise(SIGKILL);
            ::_exit(3);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // WIFSIGNALED confirms that the child died from the signal rather than by exiting.
        QVERIFY(WIFSIGNALED(status));

        VerifiableSession s(testStore());
        QVERIFY(s.resume());
        QVERIFY(s.confirmed());
        // Both rounds the child recorded survived the kill, so the proof holds two events and the
        // next draw is 3.
        QCOMPARE(s.nextDrawNumber(), 3);
        QCOMPARE(s.proof().events.size(), 2);
        drawRound(s, event.second, 2);
        QString error;
        const QString path = event.env.dir() + QStringLiteral("proof.json");
        QVERIFY2(s.publish(path, &error).has_value(), qPrintable(error));
        const QList<ProofChecker::Check> checks = checkFile(path);
        QVERIFY(ProofChecker::allHold(checks));
        // The last check names the round drawn after resuming, which shows the resumed draw joined
        // the same proof.
        QCOMPARE(checks.last().name, QStringLiteral("draw 3"));
    }
};

QTEST_GUILESS_MAIN(TestVerifiableSession)
#include "test_verifiablesession.moc"
