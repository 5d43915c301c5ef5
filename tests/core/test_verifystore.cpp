/*
 * Tests how the store keeps a verifiable draw: the text forms of the roster and prizes, a
 * commitment that survives a reconnect and whose proof passes ProofChecker, the lock on
 * participants while a commitment is open, and the all-or-nothing recording of a round. The
 * helpers build on one another. commitNow stores a Proof over the current roster and prizes.
 * replay rebuilds a VerifiableDraw from the stored commitment alone. drawNow uses that replay to
 * compute and record the next draw. Each test makes its own TestEnv first, because testStore()
 * works on whatever program folder the current TestEnv set.
 */
#include "CoreTestSupport.h"

#include "core/store/Connection.h"
#include "core/store/Statements.h"
#include "core/store/Store.h"
#include "core/verify/ProofChecker.h"
#include "core/verify/VerifiableDraw.h"
#include "core/verify/VerifyScheme.h"

#include <QTest>

using namespace VerifyScheme;

namespace {

// Makes and keeps a commitment of everything in the data file.
Proof commitNow() {
    // The true argument to prizeText adds the norepeat=1 line to the prize text, as
    // groupsTicketsAndPrizeGroupsAsStored shows, so the commitment covers that setting along with
    // every participant and prize; each commitment gets a new secret.
    const Proof p = Proof::commitTo(rosterText(testStore().rosterEntries()),
                                    prizeText(testStore().prizeEntries(), true), newSecret());
    const StatementResult r = testStore().beginCommitment(p);
    // qFatal stops the whole test run; QFAIL cannot be used in a function that returns a value,
    // since it returns with none.
    if (!r)
        qFatal("%s", qPrintable(r.error));
    return p;
}

// The draw state of the kept commitment, as the program rebuilds it.
VerifiableDraw replay(const OpenCommitment& c) {
    // Rebuilds the draw from what the commitment keeps and nothing else: the committed roster and
    // prize texts, a seed from the secret, the card and the entropy, and then every kept event in
    // its kept order.
    VerifiableDraw draw;
    QString error;
    if (!draw.load(c.proof.roster, c.proof.prizes, &error))
        qFatal("%s", qPrintable(error));
    draw.setSeed(seed(QByteArray::fromHex(c.proof.secretHex), c.proof.card, c.proof.entropy));
    for (const ProofEvent& e : c.proof.events)
        draw.apply(e);
    return draw;
}

// The next draw of the kept commitment, recorded.
ProofEvent drawNow(qint64 prizeId, int announced) {
    // The open commitment is read again from the store on each call, so a draw sees every event
    // recorded before it, also after the connections were closed; a commitment must be open, since
    // the optional is dereferenced unchecked.
    const VerifiableDraw draw = replay(*testStore().openCommitment());
    const int count = draw.drawCount(prizeId, announced);
    // The event takes the replayed draw's next number and the winners the replayed state gives for
    // that count, so the recorded round follows from the kept state alone.
    const ProofEvent e =
        ProofEvent::draw(draw.nextDrawNumber(), prizeId, count, draw.drawWinners(prizeId, count));
    const RoundRecord r = testStore().recordVerifiableRound(e);
    if (!r.result)
        qFatal("%s", qPrintable(r.result.error));
    return e;
}

} // namespace

class TestVerifyStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A participant without group and tickets shows an empty group and one ticket, the row with a
    // null Title is left out, and lines come sorted: Tom before 张伟 although inserted after it.
    void rosterAndPrizesWithoutGroupColumns() {
        TestEnv env;
        env.addNames({QStringLiteral("张伟"), QStringLiteral("Tom")});
        env.exec(QStringLiteral("insert into tb_Name(Title) values(null)"));
        env.addPrize(QStringLiteral("一等奖"), 3, 1, 1);
        QCOMPARE(rosterText(testStore().rosterEntries()),
                 QByteArray("quorva-roster 1\nTom\t\t1\n张伟\t\t1\n"));
        const QList<PrizeEntry> prizes = testStore().prizeEntries();
        QCOMPARE(prizes.size(), 1);
        // Prize line fields, as this and the next test show: id, Sort, Title, AllNum, PerNum,
        // Groups, ExcludeGroups; here Sort 1, AllNum 3, PerNum 1 and both group fields empty.
        QCOMPARE(prizeLine(prizes[0]), QByteArray::number(prizes[0].id) + "\t1\t一等奖\t3\t1\t\t");
    }

    // Each row gives the raw SQL value put into Tickets and the count the roster text must show:
    // only whole numbers from 1 to 1000 stand as stored; null, 0, 1001, text and 2.5 all count as
    // one ticket.
    void groupsTicketsAndPrizeGroupsAsStored_data() {
        QTest::addColumn<QString>("tickets");
        QTest::addColumn<int>("counted");
        QTest::newRow("five") << QStringLiteral("5") << 5;
        QTest::newRow("most") << QStringLiteral("1000") << 1000;
        QTest::newRow("NULL") << QStringLiteral("null") << 1;
        QTest::newRow("zero") << QStringLiteral("0") << 1;
        QTest::newRow("too many") << QStringLiteral("1001") << 1;
        QTest::newRow("a text") << QStringLiteral("'x'") << 1;
        QTest::newRow("a fraction") << QStringLiteral("2.5") << 1;
    }
    void groupsTicketsAndPrizeGroupsAsStored() {
        QFETCH(QString, tickets);
        QFETCH(int, counted);
        TestEnv env;
        // The participants' group and tickets and the prize groups are in the schema.
        env.exec(QStringLiteral("insert into tb_Name(Title, GroupName, Tickets) values('A', "
                                "'市场部', %1)")
                     .arg(tickets));
        // Groups holds 研发部 and 市场部 separated by CR LF; ExcludeGroups is null.
        env.exec(QStringLiteral("insert into tb_Prize(id, Title, AllNum, PerNum, Sort, Groups, "
                                "ExcludeGroups) values(4, '二等奖', 5, 5, 2, "
                                "'研发部' || char(13, 10) || '市场部', null)"));
        QCOMPARE(rosterText(testStore().rosterEntries()),
                 "quorva-roster 1\nA\t市场部\t" + QByteArray::number(counted) + '\n');
        // The prize groups come out joined by '|' in another order than stored (市场部 first), and
        // the null ExcludeGroups as an empty last field.
        QCOMPARE(prizeText(testStore().prizeEntries(), true),
                 QByteArray("quorva-prizes 1\nnorepeat=1\n4\t2\t二等奖\t5\t5\t市场部|研发部\t\n"));
    }

    // Commit, confirm, draw, void, replace, change the prizes; every step
    // kept so that a new start resumes it; the proof then holds.
    void aCommitmentSurvivesAndItsProofHolds() {
        TestEnv env;
        QStringList names;
        for (int i = 1; i <= 20; ++i)
            names << QStringLiteral("员工%1").arg(i);
        env.addNames(names);
        const qint64 first = env.addPrize(QStringLiteral("一等奖"), 2, 2, 1).toLongLong();
        const qint64 second = env.addPrize(QStringLiteral("二等奖"), 3, 3, 2).toLongLong();
        QVERIFY(!testStore().commitmentOpen());
        const Proof committed = commitNow();
        QVERIFY(testStore().commitmentOpen());
        QVERIFY(!testStore().openCommitment()->confirmed());
        // A second commitment is refused while one is open.
        QVERIFY(!testStore().beginCommitment(committed).ok);
        QVERIFY(testStore().confirmCommitment(QStringLiteral("31 41 59")).ok);

        // These two draws become events 0 and 1 of the proof and write their winners into tb_Name.
        const ProofEvent d1 = drawNow(first, 2);
        const ProofEvent d2 = drawNow(second, 3);
        QCOMPARE(env.column(QStringLiteral("select Title from tb_Name where PrizeID = %1 order "
                                           "by Title")
                                .arg(first))
                     .size(),
                 2);
        // The second winner of d1 is voided by its tb_Name id; the proof keeps the void as event
        // 2, by title and prize.
        const QString voidedId = env.scalar(
            QStringLiteral("select id from tb_Name where Title = '%1'").arg(d1.winners[1]));
        QString error;
        QCOMPARE(testStore().voidVerifiableWinner(voidedId.toLongLong(), first, &error),
                 VoidOutcome::Voided);
        closeDatabaseConnections(); // as after a restart
        // Refills the voided place with one more draw for the first prize; its number 3 shows that
        // draws keep counting across the reconnection and that the void took no number.
        const ProofEvent d3 = drawNow(first, 1);
        QCOMPARE(d3.n, 3);
        // The prize change is kept as an event before its row exists in tb_Prize; only then is a
        // row with the same id 99 inserted and drawn from.
        PrizeEntry third{99,
                         QStringLiteral("3"),
                         QStringLiteral("三等奖"),
                         QStringLiteral("1"),
                         QStringLiteral("1"),
                         {},
                         {}};
        QVERIFY(testStore().recordVerifyEvent(ProofEvent::prizeChanged(prizeLine(third))).ok);
        env.exec(QStringLiteral("insert into tb_Prize(id, Title, AllNum, PerNum, Sort) values(99, "
                                "'三等奖', 1, 1, 3)"));
        drawNow(99, 1);

        const std::optional<OpenCommitment> kept = testStore().openCommitment();
        QVERIFY(kept.has_value());
        // Four draws (d1, d2, d3 and prize 99) but six events, because the void and the prize
        // change are events without a draw number.
        QCOMPARE(kept->drawCount, 4);
        QCOMPARE(kept->proof.card, committed.card);
        QCOMPARE(kept->proof.secretHex, committed.secretHex);
        QCOMPARE(kept->proof.events.size(), 6);
        QCOMPARE(kept->proof.events[0], d1);
        QCOMPARE(kept->proof.events[1], d2);
        QCOMPARE(kept->proof.events[2], ProofEvent::voided(d1.winners[1], first));
        // Every check on the kept proof's JSON must pass; a failing check prints its own text.
        const QList<ProofChecker::Check> checks = ProofChecker::checkFile(kept->proof.toJson());
        for (const ProofChecker::Check& c : checks)
            QVERIFY2(c.ok, qPrintable(c.text()));

        // Ending the commitment empties tb_VerifyEvent and writes one row with that event text to
        // tb_DrawLog.
        QVERIFY(testStore().endCommitment().ok);
        QVERIFY(!testStore().commitmentOpen());
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from tb_VerifyEvent")),
                 QStringLiteral("0"));
        QCOMPARE(env.scalar(QStringLiteral("select count(*) from tb_DrawLog where Event = "
                                           "'公布抽奖证明'")),
                 QStringLiteral("1"));
    }

    // While a commitment is open no statement changes the participants.
    void participantsAreLocked_data() {
        QTest::addColumn<QString>("statement");
        QTest::newRow("add") << QStringLiteral("insert into tb_Name(Title) values('新人')");
        QTest::newRow("edit") << QStringLiteral("update tb_Name set Title = 'B' where Title = 'A'");
        QTest::newRow("delete") << QStringLiteral("delete from tb_Name where Title = 'A'");
        QTest::newRow("delete all") << QStringLiteral("delete from tb_Name");
    }
    // Each statement goes through execSql and not through a Store method, so the refusal lies
    // below the store's own calls. It carries the lock message and leaves tb_Name as it was, and
    // the same statement runs once the commitment has ended.
    void participantsAreLocked() {
        QFETCH(QString, statement);
        TestEnv env;
        env.addNames({QStringLiteral("A")});
        env.addPrize(QStringLiteral("一等奖"), 1, 1, 1);
        commitNow();
        const StatementResult r = execSql(statement, kDatabaseFile);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(QStringLiteral("公证抽奖进行中，名单已锁定")),
                 qPrintable(r.error));
        QCOMPARE(env.column(QStringLiteral("select Title from tb_Name")), QStringList{"A"});
        QVERIFY(testStore().endCommitment().ok);
        QVERIFY(execSql(statement, kDatabaseFile).ok);
    }

    // A round names its winners all or not at all.
    void aRoundThatCannotBeRecordedWhollyRecordsNothing() {
        TestEnv env;
        env.addNames({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        const qint64 prize = env.addPrize(QStringLiteral("一等奖"), 2, 2, 1).toLongLong();
        commitNow();
        QVERIFY(testStore().confirmCommitment(QStringLiteral("7")).ok);
        // B already holds the prize before the round names it again, so the round cannot be
        // written wholly.
        env.exec(QStringLiteral("update tb_Name set PrizeID = %1 where Title = 'B'").arg(prize));
        const RoundRecord r = testStore().recordVerifiableRound(
            ProofEvent::draw(1, prize, 2, {QStringLiteral("A"), QStringLiteral("B")}));
        // The failed round stores nothing: A gets no prize, B keeps only its earlier one, and no
        // event is kept.
        QVERIFY(!r.result.ok);
        QVERIFY(r.recorded.isEmpty());
        QCOMPARE(env.column(QStringLiteral("select Title from tb_Name where PrizeID is not null")),
                 QStringList{"B"});
        QVERIFY(testStore().openCommitment()->proof.events.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestVerifyStore)
#include "test_verifystore.moc"
