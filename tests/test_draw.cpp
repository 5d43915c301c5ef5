/*
 * Drives the main draw window TFrmMain with Space presses and menu actions against a TestEnv
 * database. The tests check state changes, on-screen texts, the statements sent, the sound cues
 * and the winners kept in tb_Name. Dialogs answer through Dialogs::Script, whose recorded texts
 * the tests compare; questions get No unless a test calls AnswerYes. init reseeds RandomSource
 * before each test, so the picks repeat from run to run. As the tests show, Space selects the next
 * prize from Idle (Ready), starts a round (Rolling) and stops it, which records the shown picks
 * and selects the next prize or reaches AllDrawn.
 */
#include "TestSupport.h"

#include "app/AppForms.h"
#include "app/CuePlayer.h"
#include "app/ufrmMain.h"
#include "data/SqliteHelper.h"
#include "forms/names/ufrmName.h"
#include "util/AutoLabel.h"
#include "util/Dialogs.h"
#include "util/RandomSource.h"

#include <QAction>
#include <QKeyEvent>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <random>

namespace {

using Dialogs::Kind;
// The question asked once every prize is complete; several tests compare the scripted question
// texts with it.
const QString kAllDrawn = QStringLiteral("已经抽奖完毕，是否显示所有抽奖结果？");

void space(TFrmMain& frm) {
    QTest::keyClick(&frm, Qt::Key_Space);
}

// Lets the rolling tick run until it has shown a new set of `count` picks.
void waitForPicks(TFrmMain& frm, int count) {
    // Takes the tick count before waiting, so only a tick after this call counts; waits up to
    // three seconds, then the round's picks must number count.
    const int ticks = frm.TickCount();
    QTRY_VERIFY_WITH_TIMEOUT(frm.TickCount() > ticks, 3000);
    QCOMPARE(frm.FRoundPicks.size(), count);
}

QStringList shownLines(TFrmMain& frm) {
    // The rolling view separates picks with CR LF; empty parts are dropped, so a trailing
    // separator adds no line.
    return frm.lblLucky->rawText().split("\r\n", Qt::SkipEmptyParts);
}

QSet<QString> shownSet(TFrmMain& frm) {
    const QStringList lines = shownLines(frm);
    return QSet<QString>(lines.begin(), lines.end());
}

QSet<QString> winnersOf(TestEnv& env, const QString& prizeId) {
    // A set, so the order of rows does not matter and two rows with the same title count once.
    const QStringList w = env.column("select Title from tb_Name where PrizeID = " + prizeId);
    return QSet<QString>(w.begin(), w.end());
}

// names(3) gives N1, N2, N3.
QStringList names(int count, const QString& prefix = "N") {
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << prefix + QString::number(i);
    return out;
}

QString cue(TestEnv& env, const QString& file) {
    // The entry the cue player's history holds when a file under Data/抽奖音乐 is played.
    return "play " + env.dir() + "/Data/抽奖音乐/" + file;
}

} // namespace

class TestDraw : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A fixed seed before each test makes the rolling picks the same on every run.
    void init() { RandomSource::Seed(20261212); }

    void tenWinnersThreePerRound() {
        TestEnv env;
        // Ten places, three per round: four rounds of 3, 3, 3 and 1.
        const QString id = env.addPrize("一等奖", 10, 3, 1);
        env.addNames(names(20));
        TFrmMain frm;
        frm.show();

        space(frm);
        QCOMPARE(frm.State(), DrawState::Ready);
        QVERIFY(!frm.NShowLuckyName->isEnabled());
        // Each round's status shows round i of 4 and the places drawn so far, 0, 3, 6 and 9 of 10,
        // as read from the database.
        const QStringList lines = {
            "准备抽取 一等奖，本轮抽取 3 名（第1轮 / 总4轮，已抽0名 / 共 10名）",
            "准备抽取 一等奖，本轮抽取 3 名（第2轮 / 总4轮，已抽3名 / 共 10名）",
            "准备抽取 一等奖，本轮抽取 3 名（第3轮 / 总4轮，已抽6名 / 共 10名）",
            "准备抽取 一等奖，本轮抽取 1 名（第4轮 / 总4轮，已抽9名 / 共 10名）"};
        const int perRound[] = {3, 3, 3, 1};
        QSet<QString> all;
        for (int round = 0; round < 4; ++round) {
            QCOMPARE(frm.lblCurrentPrize->rawText(), lines[round]);
            // The status label stays centred horizontally after its text changes.
            QCOMPARE(frm.lblCurrentPrize->x(), (frm.width() - frm.lblCurrentPrize->width()) / 2);
            space(frm); // start
            QCOMPARE(frm.State(), DrawState::Rolling);
            QString rolling = lines[round];
            // While rolling, the status is the ready text with its first two characters replaced.
            rolling.replace(0, 2, "正在");
            QCOMPARE(frm.lblCurrentPrize->rawText(), rolling);
            waitForPicks(frm, perRound[round]);
            const QStringList shown = shownLines(frm);
            QCOMPARE(shown.size(), perRound[round]);
            // The picks shown in one round are distinct.
            QCOMPARE(QSet<QString>(shown.begin(), shown.end()).size(), perRound[round]);
            const QSet<QString> before = winnersOf(env, id);
            space(frm); // stop: the texts on the screen are the winners
            QSet<QString> added = winnersOf(env, id) - before;
            // The stop stores exactly the texts on the screen, no more and no fewer.
            QCOMPARE(added, QSet<QString>(shown.begin(), shown.end()));
            all += added;
        }
        // Ten distinct winners over four rounds: nobody won twice.
        QCOMPARE(all.size(), 10);
        QCOMPARE(frm.State(), DrawState::AllDrawn);
        // The results action is enabled only once every prize is complete; it was disabled while
        // rounds were left.
        QVERIFY(frm.NShowLuckyName->isEnabled());
        QCOMPARE(Dialogs::Script::Texts(Kind::Question), QStringList({kAllDrawn}));
        // "No": the last winners stay on the screen.
        QCOMPARE(shownLines(frm).size(), 1);
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID = " + id),
                 QStringLiteral("10"));
    }

    void roundFiguresFromWhatTheDatabaseHolds() {
        TestEnv env;
        const QString id = env.addPrize("二等奖", 6, 3, 1);
        env.addNames(names(5));
        // Three of five names already hold the prize, so with six places and three per round the
        // status shows round 2 of 2 and 3 drawn.
        env.exec("update tb_Name set PrizeID = " + id + " where id <= 3");
        TFrmMain frm;
        frm.show();
        space(frm);
        QCOMPARE(
            frm.lblCurrentPrize->rawText(),
            QStringLiteral("准备抽取 二等奖，本轮抽取 3 名（第2轮 / 总2轮，已抽3名 / 共 6名）"));
    }

    void prizeOrderFollowsTheOption_data() {
        // No key and an empty value sort ascending by Sort, so 大奖 (Sort 1) comes first; desc in
        // any letter case puts 小奖 (Sort 2) first.
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("first");
        QTest::newRow("no key: ascending") << ""
                                           << "大奖";
        QTest::newRow("asc") << "PrizeSort=asc\n"
                             << "大奖";
        QTest::newRow("desc") << "PrizeSort=desc\n"
                              << "小奖";
        QTest::newRow("DESC") << "PrizeSort=DESC\n"
                              << "小奖";
        QTest::newRow("empty: ascending") << "PrizeSort=\n"
                                          << "大奖";
    }
    void prizeOrderFollowsTheOption() {
        QFETCH(QString, config);
        QFETCH(QString, first);
        TestEnv env;
        env.writeConfig("[Main]\n" + config);
        env.addPrize("大奖", 1, 1, 1);
        env.addPrize("小奖", 1, 1, 2);
        TFrmMain frm;
        frm.show();
        space(frm);
        // No names are needed: selecting a prize sets its title.
        QCOMPARE(frm.FCurTitle, first);
    }

    void prizeSortThatIsNoDirectionIsRefused_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("word") << "up";
        // Values that would add a statement or an expression if put into the query text are
        // refused like a plain wrong word.
        QTest::newRow("statement") << "desc; delete from tb_Name";
        QTest::newRow("expression") << ", (select 1)";
    }
    void prizeSortThatIsNoDirectionIsRefused() {
        QFETCH(QString, value);
        TestEnv env;
        env.writeConfig("[Main]\nPrizeSort=" + value + "\n");
        env.addPrize("大奖", 1, 1, 1);
        env.addNames({"a"});
        TFrmMain frm;
        frm.show();
        QStringList sent;
        // The observer is set after the window is shown, so only statements caused by the Space
        // press are collected.
        SetStatementObserver([&](const QString& s) { sent << s; });
        space(frm);
        // The refusal comes before any statement is sent: no query, state still Idle, one error
        // naming PrizeSort, and tb_Name untouched.
        QVERIFY(sent.isEmpty());
        QCOMPARE(frm.State(), DrawState::Idle);
        const QStringList errors = Dialogs::Script::Texts(Kind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].contains("PrizeSort"));
        QCOMPARE(env.scalar("select count(*) from tb_Name"), QStringLiteral("1"));
    }

    void aPrizeSortRefusedAfterAStopNeverOverdrawsThePrize() {
        TestEnv env;
        const QString id = env.addPrize("奖", 3, 3, 1);
        env.addNames(names(6));
        TFrmMain frm;
        frm.show();
        space(frm);
        space(frm);
        waitForPicks(frm, 3);
        // The configuration is rewritten mid-round, so the refusal must come at the next selection
        // and not lose the running round.
        env.writeConfig("[Main]\nPrizeSort=bogus\n");
        // The stop still records its three picks; only the selection that follows is refused.
        space(frm); // the round is recorded, then the next selection is refused
        QCOMPARE(winnersOf(env, id).size(), 3);
        QCOMPARE(frm.State(), DrawState::Idle);
        space(frm); // refused again: no new round of the complete prize
        QCOMPARE(frm.State(), DrawState::Idle);
        // Each refused selection shows one error: two in all.
        QCOMPARE(Dialogs::Script::Texts(Kind::Error).size(), 2);
        env.writeConfig("[Main]\nPrizeSort=asc\n");
        // With asc back, the prize is found complete, so the state is AllDrawn and the winners
        // stay three.
        space(frm);
        QCOMPARE(frm.State(), DrawState::AllDrawn);
        QCOMPARE(winnersOf(env, id).size(), 3);
    }

    void prizeQueryTextIsExact() {
        TestEnv env;
        env.writeConfig("[Main]\nPrizeSort=DESC\n");
        TFrmMain frm;
        frm.show();
        QStringList sent;
        SetStatementObserver([&](const QString& s) { sent << s; });
        space(frm);
        // The exact text sent when a prize is selected, spaces and CR LF included; DESC is passed
        // as written.
        QCOMPARE(sent,
                 QStringList({" select * \r\n from vb_Prize_HadNum \r\n where AllNum > HadNum \r\n"
                              " order by Sort DESC\r\n limit 1 \r\n"}));
    }

    void emptyPrizeTableAsksAtOnce() {
        TestEnv env;
        TFrmMain frm;
        frm.show();
        space(frm);
        // With no prizes at all, the first Space already finds the draw complete and asks the
        // question.
        QCOMPARE(frm.State(), DrawState::AllDrawn);
        QCOMPARE(Dialogs::Script::Texts(Kind::Question), QStringList({kAllDrawn}));
    }

    void withRepeatsAllowedAWinnerMovesAndTheEarlierPrizeReopens() {
        TestEnv env;
        // NotAllowRepeat=0 lets a past winner be drawn again.
        env.writeConfig("[Main]\nNotAllowRepeat=0\n");
        const QString a = env.addPrize("A奖", 1, 1, 1);
        const QString b = env.addPrize("B奖", 1, 1, 2);
        env.addNames({"solo"});
        TFrmMain frm;
        frm.show();
        space(frm);
        QCOMPARE(frm.FCurPrizeID, a);
        space(frm);
        waitForPicks(frm, 1);
        space(frm);
        // The only participant wins A, so B becomes current.
        QCOMPARE(winnersOf(env, a), QSet<QString>({"solo"}));
        QCOMPARE(frm.FCurPrizeID, b);
        space(frm);
        waitForPicks(frm, 1);
        space(frm);
        QCOMPARE(winnersOf(env, b), QSet<QString>({"solo"}));
        // A has a place outstanding again and comes first in Sort order.
        QCOMPARE(frm.FCurPrizeID, a);
        QCOMPARE(frm.State(), DrawState::Ready);
    }

    void withRepeatsRefusedAWinnerIsNeverDrawnAgain() {
        TestEnv env;
        const QString a = env.addPrize("A奖", 1, 1, 1);
        const QString b = env.addPrize("B奖", 1, 1, 2);
        env.addNames({"first", "second"});
        // first already holds A, so A is complete and the first Space selects B.
        env.exec("update tb_Name set PrizeID = " + a + " where Title = 'first'");
        TFrmMain frm;
        frm.show();
        space(frm);
        QCOMPARE(frm.FCurPrizeID, b);
        space(frm);
        // Starting the round leaves only the participant who has not won among the candidates.
        QCOMPARE(frm.FCandidates, QStringList({"second"}));
    }

    void roundLargerThanThePool() {
        TestEnv env;
        const QString id = env.addPrize("八人奖", 8, 8, 1);
        env.addNames(names(5));
        TFrmMain frm;
        frm.show();
        space(frm);
        space(frm);
        waitForPicks(frm, 5);
        // Five names and a round of eight: all five are shown.
        QCOMPARE(shownSet(frm), QSet<QString>({"N1", "N2", "N3", "N4", "N5"}));
        space(frm);
        QCOMPARE(winnersOf(env, id).size(), 5);
        // Five of eight places drawn: the status asks for the 3 left, still round 1 of 1.
        QCOMPARE(
            frm.lblCurrentPrize->rawText(),
            QStringLiteral("准备抽取 八人奖，本轮抽取 3 名（第1轮 / 总1轮，已抽5名 / 共 8名）"));
        // Nobody is left: the next round rolls nothing and records nobody.
        space(frm);
        // With nobody left, the preview timer stops by itself within two seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!frm.tmrPreview->isActive(), 2000);
        space(frm);
        QCOMPARE(winnersOf(env, id).size(), 5);
        // The stop records nobody, and the same prize stays current and Ready.
        QCOMPARE(frm.FCurPrizeID, id);
        QCOMPARE(frm.State(), DrawState::Ready);
    }

    void aPoolHoldingOneTextTwiceStillEnds() {
        TestEnv env;
        const QString id = env.addPrize("奖", 3, 3, 1);
        // Two rows share the text dup, so a round of three can show only two distinct texts.
        env.addNames({"dup", "dup", "other"});
        TFrmMain frm;
        frm.show();
        space(frm);
        space(frm);
        waitForPicks(frm, 2);
        QCOMPARE(shownSet(frm), QSet<QString>({"dup", "other"}));
        space(frm);
        // Three rows get the prize from two shown texts, because the stored update matches by
        // Title and both dup rows carry that text.
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID = " + id),
                 QStringLiteral("3"));
    }

    void aQuoteInANameIsRecorded() {
        TestEnv env;
        const QString id = env.addPrize("奖", 1, 1, 1);
        env.addNames({"O'Neil"});
        TFrmMain frm;
        frm.show();
        space(frm);
        space(frm);
        waitForPicks(frm, 1);
        QStringList sent;
        SetStatementObserver([&](const QString& s) { sent << s; });
        space(frm);
        // The quote in the name is doubled in the statement the stop sends.
        QCOMPARE(sent.value(0),
                 " update tb_Name \r\n set PrizeID = " + id + "\r\n where Title ='O''Neil'\r\n");
        QCOMPARE(winnersOf(env, id), QSet<QString>({"O'Neil"}));
    }

    void aStopBeforeTheFirstTickRecordsNobody() {
        TestEnv env;
        const QString id = env.addPrize("奖", 4, 2, 1);
        env.addNames(names(10));
        TFrmMain frm;
        frm.show();
        space(frm);
        space(frm);
        waitForPicks(frm, 2);
        // After this stop round 1 is kept: two winners.
        space(frm); // round 1 recorded
        QCOMPARE(winnersOf(env, id).size(), 2);
        const QString status = frm.lblCurrentPrize->rawText();
        space(frm);
        // The round is stopped before its first tick, so the picks on the screen are still round
        // 1's and must not be stored a second time.
        space(frm); // stopped at once: the picks on screen belong to round 1
        QCOMPARE(winnersOf(env, id).size(), 2);
        QCOMPARE(frm.State(), DrawState::Ready);
        // The status text is unchanged, so round 2 is still to be drawn.
        QCOMPARE(frm.lblCurrentPrize->rawText(), status);
    }

    void menuSelectionWhileRollingKeepsTheTicksButNeedsAFreshRound() {
        TestEnv env;
        const QString id = env.addPrize("奖", 4, 2, 1);
        env.addNames(names(10));
        TFrmMain frm;
        frm.show();
        space(frm);
        space(frm);
        waitForPicks(frm, 2);
        // The menu selection during rolling returns to Ready but leaves the preview timer running.
        frm.NOpenPrizeTask->trigger();
        QCOMPARE(frm.State(), DrawState::Ready);
        QVERIFY(frm.tmrPreview->isActive());
        // The next Space therefore starts a new round, not a stop, so nothing is recorded.
        space(frm); // starts a round afresh; nothing recorded yet
        QCOMPARE(frm.State(), DrawState::Rolling);
        QCOMPARE(winnersOf(env, id).size(), 0);
    }

    void resultsTextOfTwoPrizes_data() {
        QTest::addColumn<QString>("sort");
        QTest::newRow("asc") << "asc";
        QTest::newRow("desc") << "desc";
    }
    // Both data rows expect the same text, so the results list prizes ascending by Sort whatever
    // the PrizeSort direction.
    void resultsTextOfTwoPrizes() {
        QFETCH(QString, sort);
        TestEnv env;
        env.writeConfig("[Main]\nMainTitle=T\nPrizeSort=" + sort + "\n");
        // A prize title of only spaces gives no prize line, and 三等奖 has no winners, so it is left
        // out.
        const QString p2 = env.addPrize("二等奖", 3, 3, 2, "   ");
        const QString p1 = env.addPrize("一等奖", 2, 2, 1, "电脑");
        env.addPrize("三等奖", 5, 5, 3, "无人");
        env.addNames({"张三", "李四", "王五", "赵六"});
        env.exec("update tb_Name set PrizeID = " + p1 + " where Title in ('张三', '李四')");
        env.exec("update tb_Name set PrizeID = " + p2 + " where Title = '王五'");
        TFrmMain frm;
        frm.show();
        frm.ShowAllResults();
        // The separator line is 26 copies of U+00A8.
        const QString sep(26, QChar(0x00A8));
        // Lines are separated by a bare CR with an empty line before each prize; the count in a
        // heading is the prize's AllNum (3 for 二等奖), not its number of winners (1).
        QCOMPARE(frm.lblLucky->rawText(), "T\r抽奖结果\r" + sep +
                                              "\r一等奖（2名）\r（奖品：电脑）\r张三\r李四\r"
                                              "\r二等奖（3名）\r王五\r");
        QVERIFY(!frm.lblMainTitle->isVisible());
        QVERIFY(!frm.lblSubTitle->isVisible());
        QVERIFY(!frm.lblCurrentPrize->isVisible());
        // The results scroll on tmrLucky, can be left through NReturnBack and start the results
        // music.
        QVERIFY(frm.tmrLucky->isActive());
        QVERIFY(frm.NReturnBack->isEnabled());
        QCOMPARE(frm.lblLucky->x(), (frm.width() - frm.lblLucky->width()) / 2);
        QCOMPARE(frm.MediaPlayer1->History().last(), cue(env, "展示中奖名单.mp3"));
    }

    void noWinnersGiveOnlyTheHeading() {
        TestEnv env;
        TFrmMain frm;
        frm.show();
        // With no prizes, Space asks the question at once, and Yes opens the results.
        Dialogs::Script::AnswerYes(true);
        space(frm);
        QCOMPARE(frm.State(), DrawState::ResultsShown);
        // Only the heading with the default title, since no configuration sets MainTitle and no
        // prize has winners.
        QCOMPARE(frm.lblLucky->rawText(),
                 "Quorva抽奖软件\r抽奖结果\r" + QString(26, QChar(0x00A8)));
    }

    void resultsViewScrollsPausesAndReturns() {
        TestEnv env;
        const QString id = env.addPrize("一等奖", 1, 1, 1);
        env.addNames({"张三"});
        env.exec("update tb_Name set PrizeID = " + id);
        TFrmMain frm;
        frm.show();
        Dialogs::Script::AnswerYes(true);
        space(frm);
        QCOMPARE(frm.State(), DrawState::ResultsShown);
        const QString sep(26, QChar(0x00A8));
        QCOMPARE(frm.lblLucky->rawText(),
                 "Quorva抽奖软件\r抽奖结果\r" + sep + "\r一等奖（1名）\r张三\r");

        const int y = frm.lblLucky->y();
        // Wait until the results have started to scroll upward.
        QTRY_VERIFY_WITH_TIMEOUT(frm.lblLucky->y() < y, 1000);
        // One pixel per tick; once out at the top it comes back from the upper
        // edge of the bottom bar.
        frm.tmrLucky->stop();
        // The timer is stopped and its timeout is emitted by hand, so each step is exactly one
        // tick with no real tick in between.
        frm.lblLucky->move(frm.lblLucky->x(), 10);
        QVERIFY(QMetaObject::invokeMethod(frm.tmrLucky, "timeout"));
        // One tick moves the text up one pixel: 10 becomes 9.
        QCOMPARE(frm.lblLucky->y(), 9);
        frm.lblLucky->move(frm.lblLucky->x(), -frm.lblLucky->height());
        QVERIFY(QMetaObject::invokeMethod(frm.tmrLucky, "timeout"));
        // Once the text is fully above the top, the next tick puts its top at the upper edge of
        // the bottom bar.
        QCOMPARE(frm.lblLucky->y(), frm.height() - frm.imgBottom->height());
        frm.tmrLucky->start();

        // Releasing the mouse on the text pauses the scrolling; leaving the text resumes it.
        QTest::mouseRelease(frm.lblLucky, Qt::LeftButton);
        QVERIFY(!frm.tmrLucky->isActive());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(frm.lblLucky, &leave);
        QVERIFY(frm.tmrLucky->isActive());

        // Space asks again; Yes rebuilds and restarts the results music.
        Dialogs::Script::AnswerYes(true);
        const int played = frm.MediaPlayer1->History().size();
        space(frm);
        // In the results view Space asks a different question, and Yes adds one history entry for
        // the results music played again.
        QCOMPARE(Dialogs::Script::Texts(Kind::Question).last(),
                 QStringLiteral("已经抽奖完毕，是否显示抽奖结果？"));
        QCOMPARE(frm.MediaPlayer1->History().size(), played + 1);

        // Returning leaves the results: both timers stop, the music gets a stop entry, and the
        // start prompt is centred with the title and status labels visible again.
        frm.NReturnBack->trigger();
        QCOMPARE(frm.State(), DrawState::Rolling);
        QVERIFY(!frm.tmrLucky->isActive());
        QVERIFY(!frm.tmrPreview->isActive());
        QVERIFY(!frm.NReturnBack->isEnabled());
        QCOMPARE(frm.MediaPlayer1->History().last(), QStringLiteral("stop"));
        QCOMPARE(frm.lblLucky->rawText(), QStringLiteral("请按空格键开始抽奖"));
        QCOMPARE(frm.lblLucky->pos(), QPoint((frm.width() - frm.lblLucky->width()) / 2,
                                             (frm.height() - frm.lblLucky->height()) / 2));
        QVERIFY(frm.lblMainTitle->isVisible() && frm.lblCurrentPrize->isVisible());
        // Outside the results view, leaving the text starts no scrolling.
        QCoreApplication::sendEvent(frm.lblLucky, &leave);
        QVERIFY(!frm.tmrLucky->isActive());

        // The next Space is a stop: stop cue, nobody recorded, the question again.
        space(frm);
        // The draw is complete, so this stop records nobody and asks the all-drawn question again.
        QCOMPARE(frm.MediaPlayer1->History().last(), cue(env, "抽奖停止.mp3"));
        QCOMPARE(Dialogs::Script::Texts(Kind::Question).last(), kAllDrawn);
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID is not null"),
                 QStringLiteral("1"));
    }

    void menuExportsTheWinnersThroughTheParticipantWindow() {
        TestEnv env;
        const QString id = env.addPrize("一等奖", 2, 2, 1);
        env.addNames({"张三", "李四"});
        env.exec("update tb_Name set PrizeID = " + id + " where Title = '李四'");
        TFrmMain frm;
        TfrmName names(&frm);
        // The global window table is reset before and after, so no other test sees this window.
        Windows() = AppWindows{};
        Windows().name = &names;
        Windows().exportWinners = [&names] { names.ExportWinners(); };
        const QString path = env.dir() + "winners.txt";
        Dialogs::Script::AnswerSaveFile(path);
        // The menu action exports through the participant window, which can stay hidden.
        frm.NExportLucky->trigger();
        QVERIFY(!names.isVisible()); // the window need not be shown
        const auto saves = Dialogs::Script::Log();
        QCOMPARE(saves.size(), 1);
        QCOMPARE(saves[0].kind, Kind::SaveFile);
        QVERIFY(saves[0].text.startsWith("中奖名单"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QStringLiteral("序号\t抽奖显示内容(不能重复)\t中奖奖项\t\r\n1\t李四\t一等奖\t\r\n"));
        frm.NName->trigger();
        QVERIFY(names.isVisible());
        Windows() = AppWindows{};
    }

    void restartClearsEveryWinner() {
        TestEnv env;
        const QString a = env.addPrize("一等奖", 1, 1, 1);
        env.addPrize("二等奖", 1, 1, 2);
        env.addNames({"x", "y", "z"});
        env.exec("update tb_Name set PrizeID = " + a + " where Title = 'x'");
        // y holds an empty string and not null; after Yes it is cleared too, as the count of
        // non-null PrizeIDs shows.
        env.exec("update tb_Name set PrizeID = '' where Title = 'y'");
        TFrmMain frm;
        frm.show();
        frm.NPrizeAgain->trigger(); // answered No
        QCOMPARE(Dialogs::Script::Texts(Kind::Question),
                 QStringList({"执行此操作将清除所有中奖记录，且不能恢复！是否继续执行？"}));
        // Answered No: the winner stays and the state stays Idle.
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID = " + a),
                 QStringLiteral("1"));
        QCOMPARE(frm.State(), DrawState::Idle);

        Dialogs::Script::AnswerYes(true);
        frm.NPrizeAgain->trigger();
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID is not null"),
                 QStringLiteral("0"));
        QCOMPARE(Dialogs::Script::Texts(Kind::Info),
                 QStringList({"已经清空全部中奖记录，请重新抽奖！"}));
        // After clearing, the first prize is selected again at round 1 of 1 with none drawn, and
        // the start prompt is shown.
        QCOMPARE(frm.State(), DrawState::Ready);
        QCOMPARE(
            frm.lblCurrentPrize->rawText(),
            QStringLiteral("准备抽取 一等奖，本轮抽取 1 名（第1轮 / 总1轮，已抽0名 / 共 1名）"));
        QCOMPARE(frm.lblLucky->rawText(), QStringLiteral("请按空格键开始抽奖"));
        QVERIFY(frm.lblCurrentPrize->isVisible());
    }

    void prizeCaptionAndPictureWhenShown() {
        TestEnv env;
        // HidePrizeNameAndPic=0 shows the prize caption and picture.
        env.writeConfig("[Main]\nHidePrizeNameAndPic=0\n");
        QDir().mkpath(env.dataDir() + "奖品图片");
        QImage pic(40, 30, QImage::Format_RGB32);
        pic.fill(Qt::red);
        QVERIFY(pic.save(env.dataDir() + "奖品图片/p.png"));
        env.addPrize("一等奖", 1, 1, 1, "电脑", "p.png");
        // A prize title of spaces and a tab and a picture file that does not exist leave only the
        // prize line and no picture.
        env.addPrize("二等奖", 1, 1, 2, " \t ", "missing.png");
        env.addNames({"a", "b"});
        TFrmMain frm;
        frm.show();
        space(frm);
        // Selecting a prize leaves the caption empty; it is set when a round starts.
        QCOMPARE(frm.lblPrizeTitle->rawText(), QString()); // changes when a round starts
        space(frm);
        QCOMPARE(frm.lblPrizeTitle->rawText(), QStringLiteral("奖项：一等奖\r奖品：电脑"));
        QVERIFY(frm.lblPrizeTitle->isVisible() && frm.imgPrizePic->isVisible());
        QCOMPARE(frm.imgPrizePic->pixmap().size(), QSize(40, 30));
        // The picture sits five pixels below the caption.
        QCOMPARE(frm.imgPrizePic->y(), frm.lblPrizeTitle->y() + frm.lblPrizeTitle->height() + 5);
        waitForPicks(frm, 1);
        space(frm);
        // The finished prize stays on show until the next round starts.
        QCOMPARE(frm.FCurTitle, QStringLiteral("二等奖"));
        QCOMPARE(frm.lblPrizeTitle->rawText(), QStringLiteral("奖项：一等奖\r奖品：电脑"));
        space(frm);
        QCOMPARE(frm.lblPrizeTitle->rawText(), QStringLiteral("奖项：二等奖"));
        QVERIFY(frm.imgPrizePic->pixmap().isNull());
    }

    void prizeCaptionHiddenByDefault() {
        TestEnv env;
        // Without the key, caption and picture stay hidden even while rolling.
        env.addPrize("一等奖", 1, 1, 1, "电脑");
        env.addNames({"a"});
        TFrmMain frm;
        frm.show();
        space(frm);
        space(frm);
        QVERIFY(!frm.lblPrizeTitle->isVisible());
        QVERIFY(!frm.imgPrizePic->isVisible());
    }

    void cuesFollowTheDraw() {
        TestEnv env;
        QDir().mkpath(env.dataDir() + "抽奖音乐");
        // Empty files are enough for the cue player to treat the cues as present.
        for (const char* f :
             {"运行程序.mp3", "抽奖进行中.mp3", "抽奖停止.mp3", "展示中奖名单.mp3"}) {
            QFile file(env.dataDir() + "抽奖音乐/" + QString::fromUtf8(f));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        env.addPrize("一等奖", 2, 1, 1);
        env.addNames({"a", "b", "c"});
        TFrmMain frm;
        frm.show();
        CuePlayer* p = frm.MediaPlayer1;
        QCOMPARE(p->History(), QStringList({cue(env, "运行程序.mp3")}));
        p->SimulateEndOfMedia(); // the start-up tune is not repeated
        QCOMPARE(p->History().size(), 1);

        space(frm); // select
        space(frm); // start: rolling music
        QCOMPARE(p->History().last(), cue(env, "抽奖进行中.mp3"));
        p->SimulateEndOfMedia(); // repeats while rolling
        // Rolling music starts again at each end of media, so history shows it twice after the
        // start-up entry.
        QCOMPARE(p->History().mid(1),
                 QStringList({cue(env, "抽奖进行中.mp3"), cue(env, "抽奖进行中.mp3")}));
        waitForPicks(frm, 1);
        space(frm); // stop
        QCOMPARE(p->History().last(), cue(env, "抽奖停止.mp3"));
        p->SimulateEndOfMedia(); // the stop sound plays once
        QCOMPARE(p->History().last(), cue(env, "抽奖停止.mp3"));
        // Starting the next round replaces the stop sound with rolling music.
        space(frm); // the next round cuts a stop sound off
        QCOMPARE(p->History().last(), cue(env, "抽奖进行中.mp3"));
        waitForPicks(frm, 1);
        Dialogs::Script::AnswerYes(true);
        space(frm); // last stop, then Yes: results music
        // The last stop plays the stop sound, and Yes to the question plays the results music
        // after it.
        QCOMPARE(p->History().mid(p->History().size() - 2),
                 QStringList({cue(env, "抽奖停止.mp3"), cue(env, "展示中奖名单.mp3")}));
        p->SimulateEndOfMedia();
        // The results music repeats at the end of media.
        QCOMPARE(p->History().last(), cue(env, "展示中奖名单.mp3"));
        const int count = p->History().size();
        frm.NReturnBack->trigger();
        QCOMPARE(p->History().size(), count + 1);
        QCOMPARE(p->History().last(), QStringLiteral("stop"));
        QVERIFY(!p->IsPlaying());
        p->SimulateEndOfMedia(); // silence stays silence
        // Once returning has stopped the player, an end of media plays nothing.
        QCOMPARE(p->History().size(), count + 1);
    }

    void missingCueFilesChangeNothing() {
        TestEnv env; // the test program folder has no sound files at all
        const QString id = env.addPrize("一等奖", 1, 1, 1);
        env.addNames({"a"});
        TFrmMain frm;
        frm.show();
        space(frm);
        space(frm);
        // Without cue files nothing plays, and the draw still records its winner and completes.
        QVERIFY(!frm.MediaPlayer1->IsPlaying());
        waitForPicks(frm, 1);
        space(frm);
        QCOMPARE(winnersOf(env, id), QSet<QString>({"a"}));
        QCOMPARE(frm.State(), DrawState::AllDrawn);
    }

    // Space presses at random moments, also while the loops of the draw run,
    // must never record anything but the complete picks shown by one tick.
    void spacePressesAtRandomMoments() {
        TestEnv env;
        // Three prizes with 7, 5 and 4 places and 3, 2 and 4 per round share 30 names.
        const QStringList ids = {env.addPrize("A", 7, 3, 1), env.addPrize("B", 5, 2, 2),
                                 env.addPrize("C", 4, 4, 3)};
        env.addNames(names(30));
        TFrmMain frm;
        frm.show();

        struct Commit {
            QString prize, title, shown;
        };
        QList<Commit> commits;
        const QRegularExpression update(" set PrizeID = (\\d+)\r\n where Title ='(.*)'\r\n$");
        // Each stored update is logged with its prize id, its title and the lucky text on screen
        // at that moment.
        SetStatementObserver([&](const QString& sql) {
            auto m = update.match(sql);
            if (m.hasMatch())
                commits.append({m.captured(1), m.captured(2), frm.lblLucky->rawText()});
        });

        // A fixed seed makes the press times repeat between runs.
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> when(0, 12000);
        const int presses = 400;
        for (int i = 0; i < presses; ++i) {
            // 400 press and release pairs at random times within 12 seconds; they are posted, so
            // the window handles them in its event loop between timer ticks.
            QTimer::singleShot(when(rng), &frm, [&frm] {
                QCoreApplication::postEvent(
                    &frm, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
                QCoreApplication::postEvent(
                    &frm, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " "));
            });
        }
        // Waits past the latest press time, so every press has been handled.
        QTest::qWait(12500);
        SetStatementObserver(nullptr);

        // Consecutive commits shown by the same tick form one round: exactly its texts.
        QSet<QString> everWon;
        // Consecutive commits with the same shown text and prize form one round.
        for (int i = 0; i < commits.size();) {
            int j = i;
            QSet<QString> round;
            while (j < commits.size() && commits[j].shown == commits[i].shown &&
                   commits[j].prize == commits[i].prize)
                round.insert(commits[j++].title);
            const QStringList shown = commits[i].shown.split("\r\n", Qt::SkipEmptyParts);
            QCOMPARE(round, QSet<QString>(shown.begin(), shown.end()));
            // One stored row per shown text: nothing beyond the shown picks and none missing.
            QCOMPARE(j - i, shown.size());
            for (const QString& t : round) {
                // Repeats are refused by default, so no title may win across rounds.
                QVERIFY2(!everWon.contains(t), qPrintable(t + " won twice"));
                everWon.insert(t);
            }
            i = j;
        }
        QVERIFY(!commits.isEmpty());
        QueryResult r = QueryTable("select AllNum, HadNum from vb_Prize_HadNum", kDatabaseFile);
        // No prize ends with more winners than its places.
        for (; !r.Eof(); r.Next())
            QVERIFY(r.FieldAsString("HadNum").toInt() <= r.FieldAsString("AllNum").toInt());
        // Every stored winner came from an observed round.
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID is not null").toInt(),
                 int(everWon.size()));
    }
};

QTEST_MAIN(TestDraw)
#include "test_draw.moc"
