/*
 * Drives DrawSession through whole draws against the store that TestEnv sets up, checking prize
 * selection, the round figures in status lines, replacement rounds after voided wins, the draw
 * log, and how a stop records its round under failures, locks and changes made elsewhere. A round
 * runs in the order selectNextPrize, startRound, one or more tick calls, then stopRound, and
 * picks() reads what the last tick showed. init reseeds RandomSource before each test, so the
 * picks repeat from run to run. The static helpers build name lists, run rounds and void wins, and
 * they abort the run with qFatal when a recording fails inside them.
 */
#include "CoreTestSupport.h"

#include "core/draw/DrawSession.h"
#include "core/draw/Picker.h"
#include "core/store/Connection.h"
#include "core/support/RandomSource.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSet>
#include <QTest>

// The draw without a screen: the ticks are called directly, the random
// source is seeded, so every run draws the same.
class TestDrawSession : public QObject {
    Q_OBJECT

    static QStringList names(int count, const QString& prefix = QStringLiteral("N")) {
        // Builds prefix followed by 1 to count, so names(3) gives N1, N2, N3 and names(4, "X")
        // gives X1 to X4. A count of zero gives an empty list.
        QStringList out;
        for (int i = 1; i <= count; ++i)
            out << prefix + QString::number(i);
        return out;
    }

    // Takes the list by value, so the caller's copy keeps its order. Tests use it to compare
    // winner sets without regard to pick order.
    static QStringList sorted(QStringList list) {
        list.sort();
        return list;
    }

    static QStringList winnersOf(TestEnv& env, const QString& prizeId) {
        // Sorted, so the result compares directly with sorted(picks) or a sorted expected list.
        return sorted(env.column("select Title from tb_Name where PrizeID = " + prizeId));
    }

    // A session with a round of `perRound` rolling and one tick shown.
    static void rollOneTick(DrawSession& s) {
        // A failed check here returns from this helper only. QTest still marks the test failed,
        // but the caller's following lines run.
        QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Ready);
        s.startRound();
        QVERIFY(s.tick());
    }

    // Space presses until every prize is drawn; the statuses seen, in order.
    static QStringList drawAll(DrawSession& s, int ticksPerRound = 3) {
        QStringList statuses;
        // The guard caps the loop at 1000 rounds, so a session that keeps answering Ready cannot
        // hang the test.
        for (int guard = 0; guard < 1000; ++guard) {
            // Any selection other than Ready, such as AllDrawn or Refused, ends the draw and
            // returns the status lines gathered so far.
            if (s.selectNextPrize() != DrawSession::Selection::Ready)
                return statuses;
            // Read between selection and startRound, when the line describes the round about to be
            // drawn.
            statuses << s.statusLine();
            s.startRound();
            for (int i = 0; i < ticksPerRound; ++i)
                s.tick();
            // A failed recording aborts the whole run, because every later round and check would
            // rest on winners that were never stored.
            const DrawSession::StopResult stop = s.stopRound();
            if (stop.failed())
                qFatal("recording failed: %s", qPrintable(stop.error));
        }
        return statuses;
    }

    // One round (Space, ticks, Space); the texts recorded.
    static QStringList drawRound(DrawSession& s) {
        // Expects a prize to be selected already. It does not call selectNextPrize, so callers
        // select first.
        s.startRound();
        for (int i = 0; i < 3; ++i)
            s.tick();
        // The picks are taken before stopRound, so callers can compare them with what was recorded
        // and with the database.
        const QStringList picks = s.picks();
        const DrawSession::StopResult stop = s.stopRound();
        if (stop.failed())
            qFatal("recording failed: %s", qPrintable(stop.error));
        return picks;
    }

    static void voidWin(TestEnv& env, const QString& title) {
        // Finds the row id by title, so the title must name one row for the intended name to be
        // voided.
        const qint64 id =
            env.scalar("select id from tb_Name where Title = '" + title + "'").toLongLong();
        const std::optional<Winner> w = testStore().winner(id);
        QVERIFY(w.has_value());
        // The void goes through the store, not the session, which is how a void made while a
        // session is open is modelled.
        QCOMPARE(testStore().voidWinner(id, w->prizeId, nullptr), VoidOutcome::Voided);
    }

private Q_SLOTS:
    // init runs before every test function and data row, so each row's picks do not depend on the
    // rows run before it.
    void init() { RandomSource::seed(20261212); }

    void aVoidedPlaceIsRedrawnInARoundOfItsOwn_data() {
        QTest::addColumn<int>("voids");
        QTest::newRow("one void") << 1;
        QTest::newRow("two voids in one prize") << 2;
    }
    void aVoidedPlaceIsRedrawnInARoundOfItsOwn() {
        QFETCH(int, voids);
        TestEnv env;
        env.writeConfig("[Main]\nPrizeSort=asc\n"); // first prize first
        // Twelve names: prize a takes 5 in one round, prize b has 6 places, which leaves room to
        // check who b can still draw after the voids.
        env.addNames(names(12));
        const QString a = env.addPrize("一等奖", 5, 5, 1);
        const QString b = env.addPrize("二等奖", 6, 6, 2);
        DrawSession s(testStore());
        QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Ready);
        const QStringList first = drawRound(s);
        // After a's single round of 5, the selection moves on to b. No round of b is started
        // before the voids.
        QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Ready);
        QCOMPARE(QString::number(s.prize().id), b);

        // The first `voids` winners of prize a are voided, freeing that many places in a prize
        // that was already complete.
        const QStringList voided = first.mid(0, voids);
        for (const QString& t : voided)
            voidWin(env, t);
        // The freed places come first, in a round of exactly their number.
        QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Ready);
        QCOMPARE(QString::number(s.prize().id), a);
        // The round size is the number of freed places, not a's per-round figure of 5. For
        // example, 2 voids give a round of 2.
        QCOMPARE(s.roundCount(), voids);
        QVERIFY(s.replacementRound());
        // The drawn count leaves out the voided: with 2 voids the line reads 3 drawn of 5.
        QCOMPARE(s.statusLine(),
                 QStringLiteral("准备补抽 一等奖 %1 名（作废后补抽，已抽%2名 / 共 5名）")
                     .arg(voids)
                     .arg(5 - voids));
        s.startRound();
        for (const QString& t : voided)
            QVERIFY(!s.candidates().contains(t));
        // Twenty ticks check that each tick keeps the round at exactly the number of freed places.
        for (int i = 0; i < 20; ++i) {
            s.tick();
            QCOMPARE(s.picks().size(), voids);
        }
        const QStringList redrawn = s.picks();
        QVERIFY(!s.stopRound().failed());
        // Each replacement's log row names a voided winner it replaces.
        QStringList replaced;
        // The replacement rows of the log, in order, must name the voided winners in the order
        // they were voided.
        for (const DrawLogEntry& e : testStore().drawLog())
            if (e.event == QStringLiteral("补抽"))
                replaced << e.replaces;
        QCOMPARE(replaced, voided);
        // Prize a ends with its untouched first winners plus the redrawn ones, sorted so pick
        // order does not matter.
        QStringList expected = first.mid(voids) + redrawn;
        expected.sort();
        QCOMPARE(winnersOf(env, a), expected);
        for (const QString& t : voided)
            QCOMPARE(env.scalar("select ifnull(PrizeID, 'NULL') || '/' || VoidPrizeID from tb_Name "
                                "where Title = '" +
                                t + "'"),
                     "NULL/" + a);

        // Then the draw goes on where it was; the voided never come back.
        QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Ready);
        QCOMPARE(QString::number(s.prize().id), b);
        const QStringList last = drawRound(s);
        // Twelve names, minus a's 5 current winners, minus the voided, who stay out of the pool.
        // With 1 void that leaves 6, all of b. With 2 voids it leaves 5, fewer than b's 6 places,
        // so the round takes all five.
        QCOMPARE(last.size(), 12 - 5 - voids); // everybody left but the voided
        for (const QString& t : voided)
            QVERIFY(!last.contains(t));
    }

    // A void in a prize drawn before the current one: with the order "asc" the
    // prize is drawn next; with "desc" too, since it came first in that order.
    void aVoidInAnEarlierPrizeIsDrawnNext_data() {
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("voidIn"); // the prize's Sort
        QTest::addColumn<int>("current");
        QTest::newRow("asc, first prize") << "asc" << 1 << 3;
        QTest::newRow("asc, second prize") << "asc" << 2 << 3;
        QTest::newRow("desc, third prize") << "desc" << 3 << 1;
        QTest::newRow("desc, second prize") << "desc" << 2 << 1;
    }
    void aVoidInAnEarlierPrizeIsDrawnNext() {
        QFETCH(QString, order);
        QFETCH(int, voidIn);
        QFETCH(int, current);
        TestEnv env;
        env.writeConfig("[Main]\nPrizeSort=" + order + "\n");
        env.addNames(names(20));
        // P1 has 2 places in one round, P2 has 3 in rounds of 2, and P3 has 4 in rounds of 2. The
        // last argument is each prize's Sort: 1, 2 and 3.
        const QStringList ids = {env.addPrize("P1", 2, 2, 1), env.addPrize("P2", 3, 2, 2),
                                 env.addPrize("P3", 4, 2, 3)};
        DrawSession s(testStore());
        QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Ready);
        // Rounds are drawn until the `current` prize is selected, so the prizes before it in the
        // configured order have winners that can be voided.
        while (QString::number(s.prize().id) != ids[current - 1]) {
            drawRound(s);
            QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Ready);
        }
        // Kept so the test can check that, after the replacement, the draw returns to exactly the
        // round it left.
        const QString status = s.statusLine();
        // Voids the first winner, by sorted title, of the prize with Sort `voidIn`.
        voidWin(env, winnersOf(env, ids[voidIn - 1]).first());

        QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Ready);
        QCOMPARE(QString::number(s.prize().id), ids[voidIn - 1]);
        // One void gives a round of one, whatever that prize's per-round figure is.
        QCOMPARE(s.roundCount(), 1);
        QCOMPARE(drawRound(s).size(), 1);
        QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Ready);
        QCOMPARE(QString::number(s.prize().id), ids[current - 1]);
        QCOMPARE(s.statusLine(), status);
    }

    // A void in a prize not yet complete is not merged into its next round:
    // the replacement comes first, in a round of its own, and survives the
    // program's end; then the prize's rounds go on as planned.
    void aReplacementComesBeforeThePrizesNextRound() {
        TestEnv env;
        env.addNames(names(30));
        const QString id = env.addPrize("一等奖", 10, 5, 1);
        {
            DrawSession s(testStore());
            QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Ready);
            const QStringList first = drawRound(s);
            voidWin(env, first.first());
        }
        DrawSession s(testStore()); // the program started again
        QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Ready);
        // Round 1 drew 5 and one was voided, so 4 count as drawn. The replacement of 1 comes
        // before round 2 of the prize.
        QCOMPARE(s.statusLine(),
                 QStringLiteral("准备补抽 一等奖 1 名（作废后补抽，已抽4名 / 共 10名）"));
        QCOMPARE(drawRound(s).size(), 1);
        // Once the redraw is done, the prize row holds no replacement due.
        QCOMPARE(env.scalar("select ifnull(Replacements, 0) from tb_Prize where id = " + id),
                 QStringLiteral("0"));
        QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Ready);
        QVERIFY(!s.replacementRound());
        // Numbering resumes at round 2 of 2 with 5 drawn: the replacement round is not counted as
        // one of the prize's rounds.
        QCOMPARE(
            s.statusLine(),
            QStringLiteral("准备抽取 一等奖，本轮抽取 5 名（第2轮 / 总2轮，已抽5名 / 共 10名）"));
        QCOMPARE(drawRound(s).size(), 5);
        QCOMPARE(winnersOf(env, id).size(), 10);
        QCOMPARE(s.selectNextPrize(), DrawSession::Selection::AllDrawn);
    }

    // Clearing the winners forgets the replacements due.
    void aClearingForgetsTheReplacementsDue() {
        TestEnv env;
        env.addNames(names(6));
        env.addPrize("奖", 2, 2, 1);
        DrawSession s(testStore());
        s.selectNextPrize();
        voidWin(env, drawRound(s).first());
        // One round of 2 fills the prize. Voiding one of its winners leaves a replacement due on
        // the session.
        QVERIFY(s.replacementDue());
        QVERIFY(s.clearWinners().ok);
        QVERIFY(!s.replacementDue());
        QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Ready);
        QVERIFY(!s.replacementRound());
        // After clearing, the round size is the prize's per-round figure of 2 again, not the
        // single freed place.
        QCOMPARE(s.roundCount(), 2);
    }

    void restartBringsTheVoidedBackIntoThePool() {
        TestEnv env;
        env.addNames(names(3));
        env.addPrize("奖", 1, 1, 1);
        DrawSession s(testStore());
        s.selectNextPrize();
        const QStringList won = drawRound(s);
        voidWin(env, won.first());
        s.selectNextPrize();
        s.startRound();
        // Three names with one voided: the pool for the redraw excludes the voided name, leaving
        // 2.
        QCOMPARE(s.candidates().size(), 2);
        // Stopped without a tick, so nothing is recorded and the place stays open until the
        // clearing.
        s.stopRound();
        QVERIFY(s.clearWinners().ok);
        QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Ready);
        s.startRound();
        QVERIFY(s.candidates().contains(won.first()));
        // After clearWinners all 3 names are back in the pool, the voided one included.
        QCOMPARE(s.candidates().size(), 3);
    }

    void theLogHasEveryWinWithItsRound() {
        TestEnv env;
        env.addNames(names(10));
        const QString id = env.addPrize("奖", 4, 2, 1);
        DrawSession s(testStore());
        // Four places in rounds of 2 give four win rows, two in round 1 and two in round 2.
        drawAll(s);
        const QString voided = winnersOf(env, id).first();
        // The voided winner's round is read from the log, since which round it came from depends
        // on the seeded picks.
        const QString round =
            env.scalar("select Round from tb_DrawLog where Title = '" + voided + "'");
        voidWin(env, voided);
        drawAll(s); // the freed place, in a replacement round without a round number
        // A later void is replaced by a later replacement, each named.
        const QString second = winnersOf(env, id).last();
        const QString secondRound =
            env.scalar("select Round from tb_DrawLog where Title = '" + second + "'");
        voidWin(env, second);
        drawAll(s);
        // Clearing the winners appends one last log row, with no round and no replaced name.
        QVERIFY(s.clearWinners().ok);

        QStringList rows;
        for (const DrawLogEntry& e : testStore().drawLog())
            rows << e.event + "|" + e.round + "|" + e.replaces;
        // Expected order: the four wins, then for each void a void row carrying the lost win's
        // round followed by a replacement row with no round that names whom it replaces, and last
        // the clearing row.
        QCOMPARE(rows,
                 QStringList({"中奖|1|", "中奖|1|", "中奖|2|", "中奖|2|", "作废|" + round + "|",
                              "补抽||" + voided, "作废|" + secondRound + "|", "补抽||" + second,
                              "重新开始抽奖||"}));
        // value() counts from zero: row 4 is the first void and carries the voided title, while
        // row 5, its replacement, carries the new winner's title.
        QCOMPARE(testStore().drawLog().value(4).title, voided);
        QVERIFY(testStore().drawLog().value(5).title != voided);
    }

    // The pool comes in the engine's order, so the picker alone must make every
    // candidate equally likely, the first and the last of the pool included.
    void everyCandidateIsEquallyLikely() {
        const int poolSize = 20;
        const int perRound = 3;
        const int rounds = 20000;
        const QStringList pool = names(poolSize);
        // wins[i] counts how often pool[i] was picked over all rounds. indexOf finds the right
        // slot because the names are unique.
        QList<int> wins(poolSize, 0);
        Picker picker;
        for (int r = 0; r < rounds; ++r)
            for (const QString& p : picker.pick(pool, perRound))
                ++wins[pool.indexOf(p)];
        // 20000 rounds of 3 picks over 20 names: each name is expected 3000 times.
        const double expected = double(rounds) * perRound / poolSize;
        double chiSquare = 0;
        for (int w : wins)
            chiSquare += (w - expected) * (w - expected) / expected;
        // 19 degrees of freedom: 43.8 is exceeded by chance once in a thousand.
        QVERIFY2(chiSquare < 43.8, qPrintable(QString::number(chiSquare)));
        // The first and last names of the pool must each land strictly within 10% of the expected
        // count, here between 2700 and 3300 wins.
        for (int i : {0, poolSize - 1})
            QVERIFY2(qAbs(wins[i] - expected) < 0.1 * expected,
                     qPrintable(QString::number(wins[i])));
    }

    void roundFiguresFollowThePrize_data() {
        QTest::addColumn<int>("allNum");
        QTest::addColumn<int>("perNum");
        QTest::addColumn<QStringList>("statuses");
        // The number of rounds is allNum divided by perNum, rounded up, and the last round takes
        // what is left. Five places in rounds of 2 give rounds of 2, 2 and 1. A per-round figure
        // above allNum gives a single round of allNum.
        QTest::newRow("even")
            << 6 << 3
            << QStringList{"准备抽取 奖，本轮抽取 3 名（第1轮 / 总2轮，已抽0名 / 共 6名）",
                           "准备抽取 奖，本轮抽取 3 名（第2轮 / 总2轮，已抽3名 / 共 6名）"};
        QTest::newRow("last round smaller")
            << 5 << 2
            << QStringList{"准备抽取 奖，本轮抽取 2 名（第1轮 / 总3轮，已抽0名 / 共 5名）",
                           "准备抽取 奖，本轮抽取 2 名（第2轮 / 总3轮，已抽2名 / 共 5名）",
                           "准备抽取 奖，本轮抽取 1 名（第3轮 / 总3轮，已抽4名 / 共 5名）"};
        QTest::newRow("one round")
            << 4 << 10
            << QStringList{"准备抽取 奖，本轮抽取 4 名（第1轮 / 总1轮，已抽0名 / 共 4名）"};
    }
    void roundFiguresFollowThePrize() {
        QFETCH(int, allNum);
        QFETCH(int, perNum);
        QFETCH(QStringList, statuses);
        TestEnv env;
        env.addNames(names(30));
        const QString id = env.addPrize("奖", allNum, perNum, 1);
        DrawSession s(testStore());
        // drawAll returns one status per round, so the lists are compared round by round.
        QCOMPARE(drawAll(s), statuses);
        QCOMPARE(s.state(), DrawState::AllDrawn);
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID = " + id),
                 QString::number(allNum));
    }

    void picksAreDistinctAndNobodyWinsTwice() {
        TestEnv env;
        env.addNames(names(40));
        env.addPrize("一等奖", 7, 3, 1);
        // Seven places in rounds of 3 and twenty in rounds of 6, out of 40 names, so every place
        // can be filled.
        env.addPrize("二等奖", 20, 6, 2);
        DrawSession s(testStore());
        QSet<QString> shownWinners;
        for (int guard = 0; guard < 100 && s.selectNextPrize() == DrawSession::Selection::Ready;
             ++guard) {
            // Read before startRound. Every tick must then show exactly this many picks.
            const int count = s.roundCount();
            s.startRound();
            for (int i = 0; i < 5; ++i) {
                QVERIFY(s.tick());
                const QStringList picks = s.picks();
                QCOMPARE(picks.size(), count);
                // Converting to a set catches a name shown twice within one tick.
                QCOMPARE(QSet<QString>(picks.begin(), picks.end()).size(), count);
                for (const QString& p : picks)
                    QVERIFY2(!shownWinners.contains(p), qPrintable(p)); // no-repeat pool
            }
            const QStringList recorded = s.picks();
            // What the stop records equals the last tick's picks, in the same order.
            QCOMPARE(s.stopRound().recorded, recorded);
            for (const QString& p : recorded)
                shownWinners.insert(p);
        }
        QCOMPARE(s.state(), DrawState::AllDrawn);
        // 7 + 20 = 27 winners, every place filled.
        QCOMPARE(shownWinners.size(), 27);
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID is not null"), "27");
        // No prize over its places.
        QCOMPARE(env.scalar("select count(*) from vb_Prize_HadNum where HadNum > AllNum"), "0");
    }

    // A stop records its round in one transaction, or nothing of it: a
    // failure part way leaves no winner, the picks stay, and the next stop
    // records exactly them.
    void aRoundIsRecordedWholeOrNotAtAll() {
        TestEnv env;
        env.addNames(names(10));
        const QString id = env.addPrize("奖", 5, 5, 1);
        DrawSession s(testStore());
        rollOneTick(s);
        const QStringList picks = s.picks();
        QCOMPARE(picks.size(), 5);
        // The trigger aborts only the update for the fourth pick, so the first three updates would
        // stand unless the stop rolls them all back.
        env.exec("create trigger refuse before update on tb_Name when new.Title = '" + picks[3] +
                 "' begin select raise(abort, 'disk full'); end");
        DrawSession::StopResult stop = s.stopRound();
        QVERIFY(stop.failed());
        QVERIFY2(stop.error.contains("disk full"), qPrintable(stop.error));
        QVERIFY(stop.recorded.isEmpty());
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID is not null"), "0");
        // The failed stop leaves RecordFailed with the picks kept, which lets the next stopRound
        // retry those same names.
        QCOMPARE(s.state(), DrawState::RecordFailed);
        QCOMPARE(s.picks(), picks);

        env.exec("drop trigger refuse");
        stop = s.stopRound();
        QVERIFY2(!stop.failed(), qPrintable(stop.error));
        QCOMPARE(stop.recorded, picks);
        QCOMPARE(winnersOf(env, id), sorted(picks));
        // A successful retry moves the session to Ready.
        QCOMPARE(s.state(), DrawState::Ready);
        QVERIFY(s.stopRound().recorded.isEmpty()); // recorded once only
    }

    // Another program holding the database for a moment delays the stop; it
    // does not fail it.
    void aLockHeldElsewhereForAMomentIsWaitedFor() {
        TestEnv env;
        env.addNames(names(10));
        const QString id = env.addPrize("奖", 3, 3, 1);
        DrawSession s(testStore());
        rollOneTick(s);
        DrawSession::StopResult stop;
        {
            // Held for half of kBusyWaitMs, the lock is released before the stop's wait runs out,
            // so the stop records its round.
            WriteLockHolder lock(env, kBusyWaitMs / 2);
            stop = s.stopRound();
        }
        QVERIFY2(!stop.failed(), qPrintable(stop.error));
        QCOMPARE(winnersOf(env, id), sorted(s.picks()));
    }

    // Held longer than the wait: the stop fails whole, says why, keeps the
    // picks, and the next stop records exactly them.
    void aLockHeldLongerThanTheWaitFailsTheStopWhole() {
        TestEnv env;
        env.addNames(names(10));
        const QString id = env.addPrize("奖", 3, 3, 1);
        DrawSession s(testStore());
        rollOneTick(s);
        const QStringList picks = s.picks();
        DrawSession::StopResult stop;
        {
            // Held 1500 ms past kBusyWaitMs, the lock outlasts the wait, and the stop fails while
            // the lock is still held.
            WriteLockHolder lock(env, kBusyWaitMs + 1500);
            stop = s.stopRound();
            // Checked inside the block, before the holder releases the lock at the end of the
            // scope.
            QVERIFY(stop.failed());
        }
        QVERIFY2(stop.error.contains("database is locked"), qPrintable(stop.error));
        QVERIFY(stop.recorded.isEmpty());
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID is not null"), "0");
        // The failed stop leaves no log row either.
        QCOMPARE(env.scalar("select count(*) from tb_DrawLog"), "0");
        QCOMPARE(s.state(), DrawState::RecordFailed);
        // The lock is gone by now, so the retry records the kept picks.
        stop = s.stopRound();
        QVERIFY2(!stop.failed(), qPrintable(stop.error));
        QCOMPARE(winnersOf(env, id), sorted(picks));
    }

    // Another copy of the program on the same file, recording winners of the
    // same prize at the moment this one stops: the stop waits for it, then
    // records only the places it left.
    void anotherProgramDrawingTheSamePrizeNeverOverdraws() {
        TestEnv env;
        env.addNames(names(10));
        const QString id = env.addPrize("奖", 5, 5, 1);
        DrawSession s(testStore());
        rollOneTick(s);
        env.addNames(names(4, "X"));
        QProcess other;
        // The shell pipes statements into sqlcipher on the same database file. It keys the file
        // with databaseKey(), takes the write lock with BEGIN IMMEDIATE, gives X1 to X4 the prize,
        // prints held, sleeps 0.3 s and commits.
        other.start("sh", {"-c", "(echo \"PRAGMA key='" + QString::fromUtf8(databaseKey()) +
                                     "';\"; echo 'BEGIN IMMEDIATE;';"
                                     " echo \"update tb_Name set PrizeID = " +
                                     id +
                                     " where Title like 'X%';\"; echo '.print held';"
                                     " sleep 0.3; echo 'COMMIT;') | sqlcipher " +
                                     env.dataDir() + "Data.dll"});
        // Waiting for the held line makes sure the other process has the lock before stopRound
        // begins.
        QVERIFY(other.waitForReadyRead(10000));
        QCOMPARE(other.readAllStandardOutput(), QByteArray("held\n"));
        const DrawSession::StopResult stop = s.stopRound();
        QVERIFY(other.waitForFinished(10000));
        QVERIFY2(!stop.failed(), qPrintable(stop.error));
        // The other program takes 4 of the 5 places, so only the first pick is recorded and HadNum
        // ends at exactly 5.
        QCOMPARE(stop.recorded, s.picks().mid(0, 1));
        QCOMPARE(env.scalar("select HadNum from vb_Prize_HadNum"), QStringLiteral("5"));
    }

    // Whatever changes the prize between the start and the stop of a round
    // (the prize editor, the prize list, another program), the stop records at
    // most the places left at that moment, and nobody for a deleted prize.
    void aStopRecordsAtMostThePlacesLeft_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("recorded");
        QTest::addColumn<bool>("gone");
        // The prize has 6 places, N10 is already a winner, and 5 picks are rolling. The places
        // left at the stop are AllNum minus the current winners: cut to 3 leaves 2, cut to 1
        // leaves none, and four names won elsewhere leave 6 - 1 - 4 = 1.
        QTest::newRow("cut to 3 places")
            << "update tb_Prize set AllNum = 3 where id = %1" << 2 << false;
        QTest::newRow("cut below its winners")
            << "update tb_Prize set AllNum = 1 where id = %1" << 0 << false;
        QTest::newRow("deleted") << "delete from tb_Prize where id = %1" << 0 << true;
        QTest::newRow("4 drawn elsewhere")
            << "update tb_Name set PrizeID = %1 where Title in ('X1', 'X2', 'X3', 'X4')" << 1
            << false;
    }
    void aStopRecordsAtMostThePlacesLeft() {
        QFETCH(QString, change);
        QFETCH(int, recorded);
        QFETCH(bool, gone);
        TestEnv env;
        env.writeConfig("[Main]\nPrizeSort=asc\n"); // first prize first
        env.addNames(names(10));
        const QString id = env.addPrize("奖", 6, 5, 1);
        env.addPrize("二等奖", 5, 5, 2);
        env.exec("update tb_Name set PrizeID = " + id + " where Title = 'N10'"); // one drawn before
        DrawSession s(testStore());
        rollOneTick(s);
        const QStringList picks = s.picks();
        QCOMPARE(picks.size(), 5);
        env.addNames(names(4, "X")); // not in this round's pool
        // The change is applied through OtherProgram, outside testStore, between the round's start
        // and its stop.
        QCOMPARE(OtherProgram(env).exec(change.arg(id)), QString());

        const DrawSession::StopResult stop = s.stopRound();
        QVERIFY2(!stop.failed(), qPrintable(stop.error));
        QCOMPARE(stop.prizeGone, gone);
        // Picks are recorded in order: the first `recorded` of them, while the rest come back in
        // notRecorded.
        QCOMPARE(stop.recorded, picks.mid(0, recorded));
        QCOMPARE(stop.notRecorded, picks.mid(recorded));
        // Counting only titles starting with N leaves out the X names given the prize elsewhere.
        // N10 accounts for the 1 that is always there.
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID = " + id +
                            " and Title like 'N%'"),
                 QString::number(gone ? 1 : 1 + recorded));
        QCOMPARE(
            env.scalar("select count(*) from vb_Prize_HadNum where HadNum > AllNum and id = " + id),
            QStringLiteral("0"));
        // The next selection starts afresh.
        QCOMPARE(s.state(), DrawState::Idle);
    }

    // A round's start takes the prize as it is then, not as it was selected.
    void aRoundStartsWithThePrizeAsItIsNow_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("starts");
        QTest::addColumn<int>("roundCount");
        QTest::newRow("unchanged") << QString() << true << 10;
        QTest::newRow("cut to 4 places")
            << "update tb_Prize set AllNum = 4 where id = %1" << true << 4;
        // Gives the prize to the names with ids 1 to 10, filling all 10 places, so no round can
        // start.
        QTest::newRow("filled elsewhere")
            << "update tb_Name set PrizeID = %1 where id <= 10" << false << 0;
        QTest::newRow("deleted") << "delete from tb_Prize where id = %1" << false << 0;
    }
    void aRoundStartsWithThePrizeAsItIsNow() {
        QFETCH(QString, change);
        QFETCH(bool, starts);
        QFETCH(int, roundCount);
        TestEnv env;
        env.addNames(names(30));
        const QString id = env.addPrize("奖", 10, 10, 1);
        DrawSession s(testStore());
        QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Ready);
        QCOMPARE(s.roundCount(), 10);
        if (!change.isEmpty())
            QCOMPARE(OtherProgram(env).exec(change.arg(id)), QString());
        // In the refusing rows the session falls back to Idle instead of Rolling.
        QCOMPARE(s.startRound() == DrawSession::Start::Started, starts);
        QCOMPARE(s.state(), starts ? DrawState::Rolling : DrawState::Idle);
        if (!starts)
            return;
        // The round size is taken at the start: with the prize cut to 4 places, the round shrinks
        // from 10 to 4.
        QCOMPARE(s.roundCount(), roundCount);
        QVERIFY(s.tick());
        QCOMPARE(s.picks().size(), roundCount);
        QCOMPARE(s.stopRound().recorded.size(), roundCount);
    }

    void aStopWithoutATickRecordsNothing() {
        TestEnv env;
        env.addNames(names(5));
        env.addPrize("奖", 3, 3, 1);
        DrawSession s(testStore());
        QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Ready);
        s.startRound();
        // With no tick there are no picks, so the stop records nothing and no PrizeID is set.
        QVERIFY(s.stopRound().recorded.isEmpty());
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID is not null"), "0");
        // "Back to the draw" belongs to the results view: in a round it is
        // refused and the round's picks stay to be recorded.
        s.startRound();
        s.tick();
        QVERIFY(!s.returnToDraw());
        QCOMPARE(s.state(), DrawState::Rolling);
        // The tick's 3 picks survive the refused returnToDraw and are recorded by the stop.
        QCOMPARE(s.stopRound().recorded.size(), 3);
    }

    void aSmallPoolDrawsWhatItHas() {
        TestEnv env;
        env.addNames(names(3));
        env.addPrize("奖", 8, 8, 1);
        DrawSession s(testStore());
        QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Ready);
        s.startRound();
        QVERIFY(s.tick());
        // A round of 8 over only 3 names shows all three.
        QCOMPARE(s.picks().size(), 3);
        s.stopRound();
        // Nobody left: the next round cannot roll.
        QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Ready);
        s.startRound();
        QVERIFY(!s.tick());
    }

    // A refused prize order leaves the draw in Idle from any state: no stale
    // round, no results view of a draw just cleared.
    void aRefusedOrderLeavesTheDrawIdle_data() {
        QTest::addColumn<DrawState>("before");
        QTest::newRow("ready") << DrawState::Ready;
        QTest::newRow("rolling") << DrawState::Rolling;
        QTest::newRow("all drawn") << DrawState::AllDrawn;
        QTest::newRow("results shown") << DrawState::ResultsShown;
    }
    void aRefusedOrderLeavesTheDrawIdle() {
        QFETCH(DrawState, before);
        TestEnv env;
        env.addNames(names(5));
        env.addPrize("奖", 2, 2, 1);
        DrawSession s(testStore());
        QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Ready);
        // Ready needs only the selection. The other states also start a round and show one tick.
        if (before != DrawState::Ready) {
            s.startRound();
            QVERIFY(s.tick());
        }
        if (before == DrawState::AllDrawn || before == DrawState::ResultsShown) {
            // Two places drawn 2 at a time: one stop fills the prize, and the next selection
            // reports AllDrawn.
            QCOMPARE(s.stopRound().recorded.size(), 2);
            QCOMPARE(s.selectNextPrize(), DrawSession::Selection::AllDrawn);
        }
        if (before == DrawState::ResultsShown) {
            s.showResults();
            QVERIFY(s.clearWinners().ok); // "重新开始抽奖"
        }
        // Confirms that each row reached its intended state before the bad order is written.
        QCOMPARE(s.state(), before);
        // A PrizeSort value that is not a plain order is refused. The error names the key, and
        // tb_Name keeps its 5 rows.
        env.writeConfig("[Main]\nPrizeSort=desc; delete from tb_Name\n");
        QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Refused);
        QCOMPARE(s.state(), DrawState::Idle);
        QVERIFY(s.error().contains("PrizeSort"));
        QCOMPARE(env.scalar("select count(*) from tb_Name"), "5");
        // Idle holds no round, so a stop records nothing.
        QVERIFY(s.stopRound().recorded.isEmpty());
    }

    void clearingWinnersStartsTheDrawAgain() {
        TestEnv env;
        env.addNames(names(10));
        env.addPrize("奖", 4, 2, 1);
        DrawSession s(testStore());
        drawAll(s);
        QCOMPARE(s.state(), DrawState::AllDrawn);
        QVERIFY(s.clearWinners().ok);
        QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Ready);
        // After clearing, the prize starts over at round 1 of 2 with none drawn.
        QCOMPARE(s.statusLine(), "准备抽取 奖，本轮抽取 2 名（第1轮 / 总2轮，已抽0名 / 共 4名）");
    }

    // A prize another client stored with figures the draw cannot count with
    // is named once and passed over; the prizes after it are drawn to the end.
    void aPrizeWithUnusableFiguresIsNamedAndSkipped_data() {
        QTest::addColumn<QString>("allNum");
        QTest::addColumn<QString>("perNum");
        QTest::addColumn<QString>("shownAll");
        QTest::addColumn<QString>("shownPer");
        // allNum and perNum are written as SQL literals straight into the prize row. shownAll and
        // shownPer are how the notice quotes those stored values, texts without their quotes.
        QTest::newRow("10^12 places") << "1000000000000"
                                      << "1"
                                      << "1000000000000"
                                      << "1";
        QTest::newRow("a text") << "'abc'"
                                << "1"
                                << "abc"
                                << "1";
        QTest::newRow("a fraction") << "2.5"
                                    << "1"
                                    << "2.5"
                                    << "1";
        QTest::newRow("per round negative") << "3"
                                            << "-2"
                                            << "3"
                                            << "-2";
        QTest::newRow("per round a text") << "3"
                                          << "'x'"
                                          << "3"
                                          << "x";
        QTest::newRow("per round zero") << "3"
                                        << "0"
                                        << "3"
                                        << "0";
        QTest::newRow("per round 10^12") << "3"
                                         << "1000000000000"
                                         << "3"
                                         << "1000000000000";
    }
    void aPrizeWithUnusableFiguresIsNamedAndSkipped() {
        QFETCH(QString, allNum);
        QFETCH(QString, perNum);
        QFETCH(QString, shownAll);
        QFETCH(QString, shownPer);
        TestEnv env;
        env.writeConfig("[Main]\nPrizeSort=asc\n"); // first prize first
        env.addNames(names(10));
        // The bad prize sorts first under asc, so the selection has to pass over it to reach the
        // good one.
        const QString bad = env.addPrize("坏奖", 1, 1, 1);
        // Applied after addPrize, so the unusable figures sit in the row exactly as another client
        // could have stored them.
        env.exec("update tb_Prize set AllNum = " + allNum + ", PerNum = " + perNum +
                 " where id = " + bad);
        const QString good = env.addPrize("好奖", 3, 2, 2);
        DrawSession s(testStore());
        QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Ready);
        QCOMPARE(QString::number(s.prize().id), good);
        QCOMPARE(s.notice(), "奖项“坏奖”的中奖名额“" + shownAll + "”、每次抽取“" + shownPer +
                                 "”不是 1 以上的整数，无法抽取，已跳过该奖项。\r"
                                 "请在“设置奖项”中修改这些奖项。");
        // Told once; the draw goes on to the end of the good prize.
        QCOMPARE(drawAll(s).size(), 2);
        // Empty after the later selections: the notice is given once only.
        QCOMPARE(s.notice(), QString());
        QCOMPARE(s.state(), DrawState::AllDrawn);
        QCOMPARE(winnersOf(env, good).size(), 3);
        QCOMPARE(winnersOf(env, bad), QStringList());
        // A prize broken after its selection starts no round.
        env.exec("update tb_Prize set AllNum = 5 where id = " + good);
        // Raising AllNum to 5 reopens 2 places, so the selection is Ready again.
        QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Ready);
        env.exec("update tb_Prize set PerNum = 'y' where id = " + good);
        // A per-round figure turned into text after the selection makes startRound report
        // PrizeGone and go back to Idle.
        QCOMPARE(s.startRound(), DrawSession::Start::PrizeGone);
        QCOMPARE(s.state(), DrawState::Idle);
    }

    // Entries with a NUL in their text are drawn and recorded like any other;
    // an entry without a text (NULL) stays out of the pool, so the prize
    // still completes.
    void textsWithANulAreRecordedAndNullTextsLeftOut() {
        TestEnv env;
        const QString withNul = QStringLiteral("甲") + QChar(0) + QStringLiteral("乙");
        const QString trailingNul = QStringLiteral("丙") + QChar(0);
        QVERIFY(testStore().addName(withNul).ok);
        QVERIFY(testStore().addName(trailingNul).ok);
        env.exec("insert into tb_Name(Title) values(null)");
        // Seven bytes are 3 for each of the two UTF-8 CJK characters plus 1 for the NUL, so the
        // text was not cut at the NUL.
        QCOMPARE(env.scalar("select count(*) from tb_Name where length(cast(Title as blob)) = 7"),
                 QStringLiteral("1")); // 甲, NUL and 乙: stored whole
        const QString prize = env.addPrize("奖", 2, 1, 1);
        DrawSession s(testStore());
        // candidates(true) lists the two texts only. The NULL row is left out.
        QCOMPARE(sorted(testStore().candidates(true)), sorted({withNul, trailingNul}));
        // Two places in rounds of one are filled from the two usable names.
        QCOMPARE(drawAll(s).size(), 2);
        QCOMPARE(s.state(), DrawState::AllDrawn);
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID = " + prize),
                 QStringLiteral("2"));
        QStringList shown;
        for (const Participant& p : testStore().participants(true))
            shown << p.title;
        // participants(true) gives back both texts whole, NULs included.
        QCOMPARE(sorted(shown), sorted({withNul, trailingNul}));
    }

    // A right-to-left override in a user's text ends with that text: the
    // program's own words and figures keep their order.
    void userTextsAreIsolatedInsideComposedLines() {
        TestEnv env;
        const QString rlo = QStringLiteral("\u202E一等奖");
        const QString hebrew = QStringLiteral("פרס");
        // U+2068 FIRST STRONG ISOLATE and U+2069 POP DIRECTIONAL ISOLATE wrap each user text, so
        // an override inside it ends at the closing isolate.
        const QString fsi = QStringLiteral("\u2068"), pdi = QStringLiteral("\u2069");
        env.addNames({"甲", "乙", QStringLiteral("\u202Eabc")});
        const QString first = env.addPrize(rlo, 3, 3, 1, hebrew);
        DrawSession s(testStore());
        QCOMPARE(s.selectNextPrize(), DrawSession::Selection::Ready);
        QCOMPARE(s.statusLine(), "准备抽取 " + fsi + rlo + pdi +
                                     "，本轮抽取 3 名（第1轮 / 总1轮，已抽0名 / 共 3名）");
        // Every name gets the first prize directly, so the results list all three.
        env.exec("update tb_Name set PrizeID = " + first);
        const QString sep(26, QChar(0x00A8));
        // Expected layout: title, heading and separator, then the isolated prize name with its
        // count, the isolated prize item, and each winner, with every line ending in a carriage
        // return. Only the winner whose text holds an override is wrapped.
        QCOMPARE(s.resultsText("标题"), "标题\r抽奖结果\r" + sep + "\r" + fsi + rlo + pdi +
                                            "（3名）\r（奖品：" + fsi + hebrew + pdi +
                                            "）\r甲\r乙\r" + fsi + "\u202Eabc" + pdi + "\r");
    }

    void resultsListEveryPrizeWithWinners() {
        TestEnv env;
        env.addNames({"甲", "乙", "丙"});
        const QString first = env.addPrize("一等奖", 1, 1, 1, "电视");
        // This prize gets no winners, so the results leave it out.
        env.addPrize("空奖", 1, 1, 2);
        // The item is a single space, and the expected text shows no item line for it, as with a
        // prize that has no item.
        const QString third = env.addPrize("三等奖", 2, 2, 3, " ");
        env.exec("update tb_Name set PrizeID = " + first + " where Title = '甲'");
        env.exec("update tb_Name set PrizeID = " + third + " where Title <> '甲'");
        DrawSession s(testStore());
        const QString sep(26, QChar(0x00A8));
        // Prizes with winners are listed in Sort order, with a blank line before each prize after
        // the first.
        QCOMPARE(s.resultsText("标题"), "标题\r抽奖结果\r" + sep +
                                            "\r一等奖（1名）\r（奖品：电视）\r甲\r"
                                            "\r三等奖（2名）\r乙\r丙\r");
    }
};

QTEST_GUILESS_MAIN(TestDrawSession)
#include "test_drawsession.moc"
