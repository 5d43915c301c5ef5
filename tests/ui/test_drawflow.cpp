/*
 * Drives the draw screen through whole draws with key events and scripted dialogs, checking what
 * it shows, what it writes to the tables and which cues it plays. Each case fills a UiTestEnv with
 * prizes and names, then builds a DrawScreen, or an AppRoot when the participant and prize windows
 * must act on it. It steps the screen with Space: from idle a press selects a prize and makes it
 * Ready, the next starts the rolling tick, and the next stops it and records the names on screen.
 * The helpers read those names back from the centre and column labels, and the winners from
 * tb_Name. setStatementObserver lets a case see every statement sent, to check its exact text or
 * what the screen showed when it went out.
 */
#include "TestSupport.h"

#include "app/AppRoot.h"
#include "core/store/Connection.h"
#include "core/store/Schema.h"
#include "core/store/Statements.h"
#include "core/support/RandomSource.h"
#include "ui/common/AutoLabel.h"
#include "ui/common/Dialogs.h"
#include "ui/common/GridAdapter.h"
#include "ui/draw/CuePlayer.h"
#include "ui/draw/DrawScreen.h"
#include "ui/names/NameListWindow.h"
#include "ui/prizes/PrizeListDialog.h"

#include <QAction>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <random>

namespace {

using Dialogs::Kind;
// The question that the Space after the final stop asks; cases check that it comes only then.
const QString kAllDrawn = QStringLiteral("已经抽奖完毕，是否显示所有抽奖结果？");

// A click sends both press and release; the screen acts on the release, as
// heldKeysAndPresenterRemotes shows.
void space(DrawScreen& frm) {
    QTest::keyClick(&frm, Qt::Key_Space);
}

// Lets the rolling tick run until it has shown a new set of `count` picks.
void waitForPicks(DrawScreen& frm, int count) {
    // Waiting for the tick count to grow, rather than for the picks, makes sure the screen has
    // drawn a fresh set since the last press. The picks are then checked to number count, and
    // three seconds without a tick fails the case.
    const int ticks = frm.session().tickCount();
    QTRY_VERIFY_WITH_TIMEOUT(frm.session().tickCount() > ticks, 3000);
    QCOMPARE(frm.session().picks().size(), count);
}

// The texts of the centre text and of its extra columns, left to right.
QStringList shownLines(DrawScreen& frm) {
    // The centre label always comes first, even when hidden; the numbered column labels follow
    // only when visible.
    QList<AutoLabel*> labels{child<AutoLabel>(frm, "lblLucky")};
    for (AutoLabel* l : frm.findChildren<AutoLabel*>(QRegularExpression("^lblLucky\\d+$")))
        if (l->isVisible())
            labels << l;
    // Sorting from the second entry keeps the centre text first and orders the columns by their
    // left edge.
    std::sort(labels.begin() + 1, labels.end(),
              [](AutoLabel* a, AutoLabel* b) { return a->x() < b->x(); });
    QStringList lines;
    for (AutoLabel* l : labels)
        lines += l->rawText().split("\r\n", Qt::SkipEmptyParts);
    return lines;
}

// Order and repeated texts are lost, which suits comparisons with winnersOf.
QSet<QString> shownSet(DrawScreen& frm) {
    const QStringList lines = shownLines(frm);
    return QSet<QString>(lines.begin(), lines.end());
}

QSet<QString> winnersOf(TestEnv& env, const QString& prizeId) {
    const QStringList w = env.column("select Title from tb_Name where PrizeID = " + prizeId);
    return QSet<QString>(w.begin(), w.end());
}

// names(3) gives N1, N2, N3; the prefix lets a case build a second, distinct set.
QStringList names(int count, const QString& prefix = "N") {
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << prefix + QString::number(i);
    return out;
}

// The history entry a CuePlayer is expected to log when it plays file from the cue folder under
// Data.
QString cue(TestEnv& env, const QString& file) {
    return "play " + env.dir() + "/Data/抽奖音乐/" + file;
}

// The four cue files (empty: the silent player only needs them to exist) and
// one prize of two places, one a round, among three names.
void prepareCueDraw(TestEnv& env) {
    QDir().mkpath(env.dataDir() + "抽奖音乐");
    for (const char* f : {"运行程序.mp3", "抽奖进行中.mp3", "抽奖停止.mp3", "展示中奖名单.mp3"}) {
        // Opening each file for writing creates it empty; a failure ends the whole run with
        // qFatal, since no cue case could pass without it.
        QFile file(env.dataDir() + "抽奖音乐/" + QString::fromUtf8(f));
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the cue files");
    }
    // Two places taken one per round give two rounds, so the cues of a second start and stop can
    // be checked.
    env.addPrize("一等奖", 2, 1, 1);
    env.addNames({"a", "b", "c"});
}

} // namespace

class TestDraw : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Called before every case: a fixed seed makes the picks, and so the winners each case sees,
    // the same on every run.
    void init() { RandomSource::seed(20261212); }

    // Ten places at three a round need four rounds, the last taking the single remaining place.
    // The loop checks each round's ready and rolling lines, that the picks on screen are distinct,
    // and that the stop records exactly those names.
    void tenWinnersThreePerRound() {
        UiTestEnv env;
        const QString id = env.addPrize("一等奖", 10, 3, 1);
        env.addNames(names(20));
        DrawScreen frm(testStore());
        frm.show();
        frm.resize(1280, 800); // wide enough for the status line centred between clock and hint
        // The resize is awaited before any position is checked, since the window takes its new
        // size only once the platform applies it.
        QTRY_COMPARE(frm.size(), QSize(1280, 800));

        space(frm);
        QCOMPARE(frm.state(), DrawState::Ready);
        // Showing the results stays disabled until every prize is drawn.
        QVERIFY(!child<QAction>(frm, "NShowLuckyName")->isEnabled());
        const QStringList lines = {
            "准备抽取 一等奖，本轮抽取 3 名（第1轮 / 总4轮，已抽0名 / 共 10名）",
            "准备抽取 一等奖，本轮抽取 3 名（第2轮 / 总4轮，已抽3名 / 共 10名）",
            "准备抽取 一等奖，本轮抽取 3 名（第3轮 / 总4轮，已抽6名 / 共 10名）",
            "准备抽取 一等奖，本轮抽取 1 名（第4轮 / 总4轮，已抽9名 / 共 10名）"};
        // Three, three, three, then 10 − 9 = 1.
        const int perRound[] = {3, 3, 3, 1};
        QSet<QString> all;
        for (int round = 0; round < 4; ++round) {
            if (round > 0) {
                // The winners keep their round's name until Space brings the next round on.
                QCOMPARE(
                    child<AutoLabel>(frm, "lblCurrentPrize")->rawText(),
                    QStringLiteral("一等奖 第%1轮中奖 3 名（已抽%2名 / 共 10名），请按空格键继续")
                        .arg(round)
                        .arg(round * 3));
                space(frm);
            }
            QCOMPARE(child<AutoLabel>(frm, "lblCurrentPrize")->rawText(), lines[round]);
            // The status line sits centred, which a 1280-pixel width leaves room for.
            QCOMPARE(child<AutoLabel>(frm, "lblCurrentPrize")->x(),
                     (frm.width() - child<AutoLabel>(frm, "lblCurrentPrize")->width()) / 2);
            space(frm); // start
            QCOMPARE(frm.state(), DrawState::Rolling);
            // The rolling line is the ready line with its first two characters replaced.
            QString rolling = lines[round];
            rolling.replace(0, 2, "正在");
            QCOMPARE(child<AutoLabel>(frm, "lblCurrentPrize")->rawText(), rolling);
            waitForPicks(frm, perRound[round]);
            const QStringList shown = shownLines(frm);
            QCOMPARE(shown.size(), perRound[round]);
            // As many distinct texts as picks: no name is shown twice in one round.
            QCOMPARE(QSet<QString>(shown.begin(), shown.end()).size(), perRound[round]);
            const QSet<QString> before = winnersOf(env, id);
            space(frm); // stop: the texts on the screen are the winners
            // Only the rows this stop added are compared, so earlier rounds cannot mask an extra
            // or a missing winner.
            QSet<QString> added = winnersOf(env, id) - before;
            QCOMPARE(added, QSet<QString>(shown.begin(), shown.end()));
            all += added;
        }
        // The four rounds gave ten different winners in all.
        QCOMPARE(all.size(), 10);
        QCOMPARE(frm.state(), DrawState::AllDrawn);
        QVERIFY(child<QAction>(frm, "NShowLuckyName")->isEnabled());
        // No question over the last winners: the status line tells, and the
        // question comes with the next Space.
        QVERIFY(Dialogs::Script::texts(Kind::Question).isEmpty());
        QCOMPARE(child<AutoLabel>(frm, "lblCurrentPrize")->rawText(),
                 "一等奖 已抽10名 / 共 10名。全部奖项已抽取完毕，请按空格键显示抽奖结果");
        // Only the last round's single winner is on the screen.
        QCOMPARE(shownLines(frm).size(), 1);
        space(frm);
        QCOMPARE(Dialogs::Script::texts(Kind::Question), QStringList({kAllDrawn}));
        // "No": the last winners stay on the screen.
        QCOMPARE(shownLines(frm).size(), 1);
        // The No left every winner recorded.
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID = " + id),
                 QStringLiteral("10"));
    }

    // Three winners are written straight into the table, and the ready line counts them. The
    // figures therefore come from the table: 3 of 6 drawn, which makes this round 2 of 6 / 3 = 2.
    void roundFiguresFromWhatTheDatabaseHolds() {
        UiTestEnv env;
        const QString id = env.addPrize("二等奖", 6, 3, 1);
        env.addNames(names(5));
        env.exec("update tb_Name set PrizeID = " + id + " where id <= 3");
        DrawScreen frm(testStore());
        frm.show();
        space(frm);
        QCOMPARE(
            child<AutoLabel>(frm, "lblCurrentPrize")->rawText(),
            QStringLiteral("准备抽取 二等奖，本轮抽取 3 名（第2轮 / 总2轮，已抽3名 / 共 6名）"));
    }

    // Each row gives the lines added under [Main] and the prize expected first. With 大奖 sorted 1
    // and 小奖 sorted 2, ascending starts with 大奖 and descending with 小奖. Case does not matter, and
    // an empty value counts as ascending.
    void prizeOrderFollowsTheOption_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("first");
        // The prize window's default: from the last prize up.
        QTest::newRow("no key: from the last prize") << ""
                                                     << "小奖";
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
        UiTestEnv env;
        env.writeConfig("[Main]\n" + config);
        env.addPrize("大奖", 1, 1, 1);
        env.addPrize("小奖", 1, 1, 2);
        DrawScreen frm(testStore());
        frm.show();
        space(frm);
        QCOMPARE(frm.session().prize().title, first);
    }

    // Values that are no sort direction, among them text that would change a statement if it were
    // pasted into one.
    void prizeSortThatIsNoDirectionIsRefused_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("word") << "up";
        QTest::newRow("statement") << "desc; delete from tb_Name";
        QTest::newRow("expression") << ", (select 1)";
    }
    void prizeSortThatIsNoDirectionIsRefused() {
        QFETCH(QString, value);
        UiTestEnv env;
        env.writeConfig("[Main]\nPrizeSort=" + value + "\n");
        env.addPrize("大奖", 1, 1, 1);
        env.addNames({"a"});
        DrawScreen frm(testStore());
        frm.show();
        QStringList sent;
        // The observer starts after the screen is built, so any statement it sees comes from this
        // Space.
        setStatementObserver([&](const QString& s) { sent << s; });
        space(frm);
        // No statement is sent at all: the value is refused before the prize query is built, and
        // the participant table keeps its one row.
        QVERIFY(sent.isEmpty());
        QCOMPARE(frm.state(), DrawState::Idle);
        const QStringList errors = Dialogs::Script::texts(Kind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].contains("PrizeSort"));
        QCOMPARE(env.scalar("select count(*) from tb_Name"), QStringLiteral("1"));
    }

    // A prize of three places drawn in one round, with the order option spoiled while the names
    // roll.
    void aPrizeSortRefusedAfterAStopNeverOverdrawsThePrize() {
        UiTestEnv env;
        const QString id = env.addPrize("奖", 3, 3, 1);
        env.addNames(names(6));
        DrawScreen frm(testStore());
        frm.show();
        space(frm);
        space(frm);
        waitForPicks(frm, 3);
        // Written in the middle of a round, the option takes effect at the next selection, after
        // the stop has recorded.
        env.writeConfig("[Main]\nPrizeSort=bogus\n");
        space(frm); // the round is recorded, then the next selection is refused
        QCOMPARE(winnersOf(env, id).size(), 3);
        QCOMPARE(frm.state(), DrawState::Idle);
        space(frm); // refused again: no new round of the complete prize
        QCOMPARE(frm.state(), DrawState::Idle);
        // One error per refused selection: one from the stop's reselection and one from the next
        // Space.
        QCOMPARE(Dialogs::Script::texts(Kind::Error).size(), 2);
        env.writeConfig("[Main]\nPrizeSort=asc\n");
        space(frm);
        // With a valid direction, the selection finds no place left, and the prize keeps exactly
        // its three winners.
        QCOMPARE(frm.state(), DrawState::AllDrawn);
        QCOMPARE(winnersOf(env, id).size(), 3);
    }

    // The order option is read as a direction, not pasted into the statement:
    // "DESC" in any case walks downwards and is written as "desc".
    void prizeQueryTextIsExact() {
        UiTestEnv env;
        env.writeConfig("[Main]\nPrizeSort=DESC\n");
        DrawScreen frm(testStore());
        frm.show();
        QStringList sent;
        setStatementObserver([&](const QString& s) { sent << s; });
        space(frm);
        // The statement is matched character for character, CR LF breaks and spaces included. The
        // option comes out as lowercase desc, and only prizes with places left (AllNum > HadNum)
        // are read.
        QVERIFY2(sent.contains(" select * \r\n from vb_Prize_HadNum \r\n where AllNum > HadNum \r\n"
                               " order by Sort desc\r\n"),
                 qPrintable(sent.join('\n')));
    }

    // A prize another client stored with places that are no whole number is
    // named in one message and passed over; the next prize is drawn, and its
    // right-to-left title reorders nothing around it.
    void anUndrawablePrizeIsToldOnceAndTheNextIsDrawn() {
        UiTestEnv env;
        // HidePrizeNameAndPic=0 puts the caption on screen, so the isolated title can be checked
        // there too.
        env.writeConfig("[Main]\nHidePrizeNameAndPic=0\nPrizeSort=asc\n");
        const QString bad = env.addPrize("坏奖", 1, 1, 1);
        // A text in AllNum is written straight into the table, as another client could leave it.
        env.exec("update tb_Prize set AllNum = 'abc' where id = " + bad);
        // U+202E forces right-to-left order on the text that follows it, which could reorder the
        // status line around the title.
        const QString rlo = QStringLiteral("\u202E二等奖");
        const QString good = env.addPrize(rlo, 1, 1, 2, QStringLiteral("\u202E电视"));
        env.addNames({"solo"});
        DrawScreen frm(testStore());
        frm.show();
        space(frm);
        // The error names the prize and both of its values; the next prize by Sort is selected.
        QCOMPARE(Dialogs::Script::texts(Kind::Error),
                 QStringList({"奖项“坏奖”的中奖名额“abc”、每次抽取“1”不是 1 以上的整数，无法抽取，"
                              "已跳过该奖项。\r请在“设置奖项”中修改这些奖项。"}));
        QCOMPARE(QString::number(frm.session().prize().id), good);
        // U+2068 and U+2069 open and close a bidirectional isolate, which keeps the override
        // inside the title; the caption's item is isolated the same way.
        const QString isolated = QStringLiteral("\u2068") + rlo + QStringLiteral("\u2069");
        QCOMPARE(child<AutoLabel>(frm, "lblCurrentPrize")->rawText(),
                 "准备抽取 " + isolated + "，本轮抽取 1 名（第1轮 / 总1轮，已抽0名 / 共 1名）");
        space(frm);
        waitForPicks(frm, 1);
        QCOMPARE(child<AutoLabel>(frm, "lblPrizeTitle")->rawText(),
                 "奖项：" + isolated + "\r奖品：\u2068\u202E电视\u2069");
        space(frm);
        QCOMPARE(winnersOf(env, good), QSet<QString>({"solo"}));
        QCOMPARE(Dialogs::Script::texts(Kind::Error).size(), 1); // told once
    }

    // The line that tells of a prize deleted during its round isolates the
    // prize's right-to-left title too.
    void aDeletedPrizesRightToLeftTitleIsIsolated() {
        // Deleting the prize while the names roll makes the stop record nobody; the status line
        // then names the prize inside the same isolate.
        UiTestEnv env;
        const QString rlo = QStringLiteral("\u202E二等奖");
        const QString id = env.addPrize(rlo, 2, 2, 1);
        env.addNames(names(5));
        DrawScreen frm(testStore());
        frm.show();
        space(frm);
        space(frm);
        waitForPicks(frm, 2);
        env.exec("delete from tb_Prize where id = " + id);
        space(frm);
        QCOMPARE(child<AutoLabel>(frm, "lblCurrentPrize")->rawText(),
                 "奖项“\u2068" + rlo + "\u2069”已被删除，本轮中奖者未记录。请按空格键继续");
    }

    // No prize at all: Space says where to add one, and offers no results.
    void emptyPrizeTableSaysWhereToAddAPrize() {
        UiTestEnv env;
        env.addNames({"张三"});
        DrawScreen frm(testStore());
        frm.show();
        // A Yes is queued only to show that no question takes it; the unused answer is cleared at
        // the end.
        Dialogs::Script::answerYes(true);
        space(frm);
        QCOMPARE(frm.state(), DrawState::Idle);
        QCOMPARE(Dialogs::Script::texts(Kind::Error),
                 QStringList(
                     {"还没有设置奖项，无法抽奖。请先在右键菜单“第一步：设置奖项”中添加奖项。"}));
        QVERIFY(Dialogs::Script::texts(Kind::Question).isEmpty());
        QCOMPARE(child<AutoLabel>(frm, "lblLucky")->rawText(),
                 QStringLiteral("请按空格键开始抽奖"));
        Dialogs::Script::clear();
    }

    // With repeats allowed, the only participant can win again. Since one row holds one PrizeID,
    // winning B takes solo away from A, which then has a place outstanding again.
    void withRepeatsAllowedAWinnerMovesAndTheEarlierPrizeReopens() {
        UiTestEnv env;
        env.writeConfig("[Main]\nNotAllowRepeat=0\nPrizeSort=asc\n");
        const QString a = env.addPrize("A奖", 1, 1, 1);
        const QString b = env.addPrize("B奖", 1, 1, 2);
        env.addNames({"solo"});
        DrawScreen frm(testStore());
        frm.show();
        space(frm);
        QCOMPARE(QString::number(frm.session().prize().id), a);
        space(frm);
        waitForPicks(frm, 1);
        space(frm);
        QCOMPARE(winnersOf(env, a), QSet<QString>({"solo"}));
        // The stop on A has already selected B.
        QCOMPARE(QString::number(frm.session().prize().id), b);
        space(frm); // the next round comes on
        space(frm);
        waitForPicks(frm, 1);
        space(frm);
        QCOMPARE(winnersOf(env, b), QSet<QString>({"solo"}));
        // A has a place outstanding again and comes first in Sort order.
        QCOMPARE(QString::number(frm.session().prize().id), a);
        QCOMPARE(frm.state(), DrawState::Ready);
    }

    // Repeats are refused by default: first already holds A and A is full, so B is selected and
    // second is the only candidate.
    void withRepeatsRefusedAWinnerIsNeverDrawnAgain() {
        UiTestEnv env;
        const QString a = env.addPrize("A奖", 1, 1, 1);
        const QString b = env.addPrize("B奖", 1, 1, 2);
        env.addNames({"first", "second"});
        env.exec("update tb_Name set PrizeID = " + a + " where Title = 'first'");
        DrawScreen frm(testStore());
        frm.show();
        space(frm);
        QCOMPARE(QString::number(frm.session().prize().id), b);
        space(frm);
        QCOMPARE(frm.session().candidates(), QStringList({"second"}));
    }

    // Eight places, eight a round, five names: the first round shows and records all five, and the
    // next ready line asks for the 8 − 5 = 3 places left.
    void roundLargerThanThePool() {
        UiTestEnv env;
        const QString id = env.addPrize("八人奖", 8, 8, 1);
        env.addNames(names(5));
        DrawScreen frm(testStore());
        frm.show();
        space(frm);
        space(frm);
        waitForPicks(frm, 5);
        QCOMPARE(shownSet(frm), QSet<QString>({"N1", "N2", "N3", "N4", "N5"}));
        space(frm);
        QCOMPARE(winnersOf(env, id).size(), 5);
        space(frm); // the next round comes on
        QCOMPARE(
            child<AutoLabel>(frm, "lblCurrentPrize")->rawText(),
            QStringLiteral("准备抽取 八人奖，本轮抽取 3 名（第1轮 / 总1轮，已抽5名 / 共 8名）"));
        // Nobody is left: the next round rolls nothing and records nobody.
        space(frm);
        // With nobody left, the rolling tick stops by itself within two seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!child<QTimer>(frm, "tmrPreview")->isActive(), 2000);
        space(frm);
        // The empty stop records nobody and leaves the same prize selected and ready.
        QCOMPARE(winnersOf(env, id).size(), 5);
        QCOMPARE(QString::number(frm.session().prize().id), id);
        QCOMPARE(frm.state(), DrawState::Ready);
    }

    // Two rows share the text dup, so a round of three can find only two distinct texts and must
    // still end.
    void aPoolHoldingOneTextTwiceStillEnds() {
        UiTestEnv env;
        const QString id = env.addPrize("奖", 3, 3, 1);
        env.addNames({"dup", "dup", "other"});
        DrawScreen frm(testStore());
        frm.show();
        space(frm);
        space(frm);
        waitForPicks(frm, 2);
        QCOMPARE(shownSet(frm), QSet<QString>({"dup", "other"}));
        space(frm);
        // The winner is written by title, so both dup rows take the prize: three rows for the two
        // texts shown.
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID = " + id),
                 QStringLiteral("3"));
    }

    void aQuoteInANameIsRecorded() {
        UiTestEnv env;
        const QString id = env.addPrize("奖", 1, 1, 1);
        env.addNames({"O'Neil"});
        DrawScreen frm(testStore());
        frm.show();
        space(frm);
        space(frm);
        waitForPicks(frm, 1);
        QStringList sent;
        // The observer starts only just before the stop, so it sees the recording statements
        // alone.
        setStatementObserver([&](const QString& s) { sent << s; });
        space(frm);
        // The single quote is doubled inside the SQL literal; the exact text, CR LF breaks
        // included, is matched.
        QVERIFY(sent.contains(" update tb_Name \r\n set PrizeID = " + id +
                              "\r\n where Title ='O''Neil'\r\n"));
        QCOMPARE(winnersOf(env, id), QSet<QString>({"O'Neil"}));
    }

    // Round one records two names. Round two is then started and stopped before its first tick, so
    // the picks still on screen are round one's and must not be recorded again.
    void aStopBeforeTheFirstTickRecordsNobody() {
        UiTestEnv env;
        const QString id = env.addPrize("奖", 4, 2, 1);
        env.addNames(names(10));
        DrawScreen frm(testStore());
        frm.show();
        space(frm);
        space(frm);
        waitForPicks(frm, 2);
        space(frm); // round 1 recorded
        QCOMPARE(winnersOf(env, id).size(), 2);
        space(frm); // round 2 comes on
        const QString status = child<AutoLabel>(frm, "lblCurrentPrize")->rawText();
        space(frm);
        space(frm); // stopped at once: the picks on screen belong to round 1
        QCOMPARE(winnersOf(env, id).size(), 2);
        QCOMPARE(frm.state(), DrawState::Ready);
        // Round two's ready line comes back unchanged.
        QCOMPARE(child<AutoLabel>(frm, "lblCurrentPrize")->rawText(), status);
    }

    // The prize changed while the screen was ready and again while the names
    // rolled: the round takes the prize as it is at the start, the stop records
    // only the places left, and the status line says what was not recorded.
    void prizeChangedDuringTheDrawIsNeverOverdrawn() {
        // Two prizes drawn in ascending Sort order; the first one's AllNum is cut twice while the
        // screen holds it.
        UiTestEnv env;
        env.writeConfig("[Main]\nPrizeSort=asc\n");
        const QString a = env.addPrize("一等奖", 10, 10, 1);
        const QString b = env.addPrize("二等奖", 2, 2, 2);
        env.addNames(names(30));
        DrawScreen frm(testStore());
        frm.show();
        AutoLabel* status = child<AutoLabel>(frm, "lblCurrentPrize");
        space(frm);
        // Cut from 10 to 4 while Ready: the start reads the prize again and rolls a single round
        // of 4.
        env.exec("update tb_Prize set AllNum = 4 where id = " + a);
        space(frm);
        QCOMPARE(
            status->rawText(),
            QStringLiteral("正在抽取 一等奖，本轮抽取 4 名（第1轮 / 总1轮，已抽0名 / 共 4名）"));
        waitForPicks(frm, 4);
        env.exec("update tb_Prize set AllNum = 3 where id = " + a);
        // Cut to 3 while rolling: the stop records three of the four shown, takes the fourth off
        // the screen, and leaves the screen Idle.
        space(frm);
        QCOMPARE(winnersOf(env, a).size(), 3);
        QCOMPARE(shownSet(frm), winnersOf(env, a));
        QCOMPARE(status->rawText(), QStringLiteral("奖项“一等奖”只剩 3 个名额：本轮记录 3 名，"
                                                   "其余 1 名未记录。请按空格键继续"));
        QCOMPARE(frm.state(), DrawState::Idle);

        space(frm);
        QCOMPARE(QString::number(frm.session().prize().id), b);
        space(frm);
        waitForPicks(frm, 2);
        // Deleting B while rolling makes the stop record nobody.
        env.exec("delete from tb_Prize where id = " + b);
        space(frm);
        QCOMPARE(winnersOf(env, b).size(), 0);
        QCOMPARE(status->rawText(),
                 QStringLiteral("奖项“二等奖”已被删除，本轮中奖者未记录。请按空格键继续"));
        QCOMPARE(frm.state(), DrawState::Idle);
        // Both events are told only in the status line: no dialog comes at all.
        QVERIFY(Dialogs::Script::log().isEmpty());
    }

    // A held key sends repeats: they are no presses. A presenter remote's
    // Page Down is Space; its Page Up does nothing.
    void heldKeysAndPresenterRemotes() {
        UiTestEnv env;
        const QString id = env.addPrize("奖", 4, 2, 1);
        env.addNames(names(10));
        DrawScreen frm(testStore());
        frm.show();
        // Events go straight to the screen through sendEvent, each with its own autoRepeat flag,
        // so real presses and key repeats can be mixed.
        auto send = [&frm](QEvent::Type type, Qt::Key key, bool autoRepeat) {
            QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
            QCoreApplication::sendEvent(&frm, &event);
        };
        auto tap = [&](Qt::Key key) {
            send(QEvent::KeyPress, key, false);
            send(QEvent::KeyRelease, key, false);
        };
        tap(Qt::Key_PageDown); // select
        QCOMPARE(frm.state(), DrawState::Ready);
        send(QEvent::KeyPress, Qt::Key_Space, false);
        QCOMPARE(frm.state(), DrawState::Ready); // a press counts when the key comes up
        send(QEvent::KeyRelease, Qt::Key_Space, false);
        QCOMPARE(frm.state(), DrawState::Rolling);
        waitForPicks(frm, 2);
        // Holding Space sends release and press pairs flagged autoRepeat, here together with
        // repeated Page Down; none of them may stop the round.
        send(QEvent::KeyPress, Qt::Key_Space, false); // Space held down
        for (int i = 0; i < 20; ++i) {
            send(QEvent::KeyRelease, Qt::Key_Space, true);
            send(QEvent::KeyPress, Qt::Key_Space, true);
            send(QEvent::KeyPress, Qt::Key_PageDown, true);
        }
        tap(Qt::Key_PageUp);
        QCOMPARE(frm.state(), DrawState::Rolling);
        // Nothing is recorded yet, and fresh picks still arrive: the round rolls on.
        QCOMPARE(winnersOf(env, id).size(), 0);
        waitForPicks(frm, 2);
        send(QEvent::KeyRelease, Qt::Key_Space, false); // let go: the stop
        QCOMPARE(winnersOf(env, id), shownSet(frm));
        QCOMPARE(winnersOf(env, id).size(), 2);
        QCOMPARE(frm.state(), DrawState::Ready);
    }

    // A round that cannot be recorded is one message; its names stay on the
    // screen and the next Space records exactly them.
    void aFailedRecordingIsOneMessageAndSpaceRetries() {
        UiTestEnv env;
        // Five places at once among ten names, so one recording holds five updates.
        const QString id = env.addPrize("奖", 5, 5, 1);
        env.addNames(names(10));
        DrawScreen frm(testStore());
        frm.show();
        space(frm);
        space(frm);
        waitForPicks(frm, 5);
        const QStringList shown = shownLines(frm);
        // The trigger aborts the update of the third name shown, so one update of the round fails;
        // the round must still be recorded whole or not at all.
        env.exec("create trigger refuse before update on tb_Name when new.Title = '" + shown[2] +
                 "' begin select raise(abort, 'disk full'); end");
        space(frm);
        const QStringList messages = Dialogs::Script::texts(Kind::Message);
        QCOMPARE(messages.size(), 1);
        QVERIFY(messages[0].startsWith("本轮中奖名单未能保存，本轮没有记录任何人。"));
        QVERIFY(messages[0].contains("disk full"));
        // No winner is left in the table.
        QCOMPARE(winnersOf(env, id).size(), 0);
        QCOMPARE(shownLines(frm), shown);
        QTest::qWait(250); // no tick replaces them
        QCOMPARE(shownLines(frm), shown);
        env.exec("drop trigger refuse");
        // With the trigger gone, the retry records exactly the names that stayed on screen, and no
        // second message comes.
        space(frm);
        QCOMPARE(winnersOf(env, id), QSet<QString>(shown.begin(), shown.end()));
        QCOMPARE(Dialogs::Script::texts(Kind::Message).size(), 1);
    }

    void menuSelectionWhileRollingKeepsTheTicksButNeedsAFreshRound() {
        UiTestEnv env;
        const QString id = env.addPrize("奖", 4, 2, 1);
        env.addNames(names(10));
        DrawScreen frm(testStore());
        frm.show();
        space(frm);
        space(frm);
        waitForPicks(frm, 2);
        // NOpenPrizeTask during a round brings the screen back to Ready with the preview tick
        // still running; the next Space then starts a fresh round instead of stopping and
        // recording.
        child<QAction>(frm, "NOpenPrizeTask")->trigger();
        QCOMPARE(frm.state(), DrawState::Ready);
        QVERIFY(child<QTimer>(frm, "tmrPreview")->isActive());
        space(frm); // starts a round afresh; nothing recorded yet
        QCOMPARE(frm.state(), DrawState::Rolling);
        QCOMPARE(winnersOf(env, id).size(), 0);
    }

    // The order option changes nothing here: in both rows the expected text lists the prize of
    // Sort 1 first.
    void resultsTextOfTwoPrizes_data() {
        QTest::addColumn<QString>("sort");
        QTest::newRow("asc") << "asc";
        QTest::newRow("desc") << "desc";
    }
    void resultsTextOfTwoPrizes() {
        QFETCH(QString, sort);
        UiTestEnv env;
        env.writeConfig("[Main]\nMainTitle=T\nPrizeSort=" + sort + "\n");
        // The second prize's item is blank, so its item line is left out of the results.
        const QString p2 = env.addPrize("二等奖", 1, 1, 2, "   ");
        const QString p1 = env.addPrize("一等奖", 2, 2, 1, "电脑");
        env.addNames({"张三", "李四", "王五", "赵六"});
        env.exec("update tb_Name set PrizeID = " + p1 + " where Title in ('张三', '李四')");
        env.exec("update tb_Name set PrizeID = " + p2 + " where Title = '王五'");
        DrawScreen frm(testStore());
        frm.show();
        Dialogs::Script::answerYes(true);
        frm.showAllResults();
        // The heading's rule: 26 copies of U+00A8.
        const QString sep(26, QChar(0x00A8));
        QCOMPARE(child<AutoLabel>(frm, "lblLucky")->rawText(),
                 "T\r抽奖结果\r" + sep +
                     "\r一等奖（2名）\r（奖品：电脑）\r张三\r李四\r"
                     "\r二等奖（1名）\r王五\r");
        // The results view hides the titles and the status line, scrolls with tmrLucky, offers the
        // way back, and plays the results cue.
        QVERIFY(!child<AutoLabel>(frm, "lblMainTitle")->isVisible());
        QVERIFY(!child<AutoLabel>(frm, "lblSubTitle")->isVisible());
        QVERIFY(!child<AutoLabel>(frm, "lblCurrentPrize")->isVisible());
        QVERIFY(child<QTimer>(frm, "tmrLucky")->isActive());
        QVERIFY(child<QAction>(frm, "NReturnBack")->isEnabled());
        QCOMPARE(child<AutoLabel>(frm, "lblLucky")->x(),
                 (frm.width() - child<AutoLabel>(frm, "lblLucky")->width()) / 2);
        QCOMPARE(child<CuePlayer>(frm, "MediaPlayer1")->history().last(),
                 cue(env, "展示中奖名单.mp3"));
    }

    void resultsViewScrollsPausesAndReturns() {
        UiTestEnv env;
        // A prize drawn in full: the first Space asks the all-drawn question, and Yes shows the
        // results under the default title, since no MainTitle is set.
        const QString id = env.addPrize("一等奖", 1, 1, 1);
        env.addNames({"张三"});
        env.exec("update tb_Name set PrizeID = " + id);
        DrawScreen frm(testStore());
        frm.show();
        Dialogs::Script::answerYes(true);
        space(frm);
        QCOMPARE(frm.state(), DrawState::ResultsShown);
        const QString sep(26, QChar(0x00A8));
        QCOMPARE(child<AutoLabel>(frm, "lblLucky")->rawText(),
                 "Quorva抽奖软件\r抽奖结果\r" + sep + "\r一等奖（1名）\r张三\r");

        const int y = child<AutoLabel>(frm, "lblLucky")->y();
        QTRY_VERIFY_WITH_TIMEOUT(child<AutoLabel>(frm, "lblLucky")->y() < y, 1000);
        // Five pixels per tick; once out at the top it comes back from the
        // upper edge of the bottom bar.
        child<QTimer>(frm, "tmrLucky")->stop();
        child<AutoLabel>(frm, "lblLucky")->move(child<AutoLabel>(frm, "lblLucky")->x(), 10);
        // The timeout is invoked by hand so that a single step can be measured: from 10 down to 5.
        QVERIFY(QMetaObject::invokeMethod(child<QTimer>(frm, "tmrLucky"), "timeout"));
        QCOMPARE(child<AutoLabel>(frm, "lblLucky")->y(), 5); // 250 pixels a second by default
        // A text exactly its own height above the top has left the screen; one tick brings it back
        // at the top edge of the bottom bar.
        child<AutoLabel>(frm, "lblLucky")
            ->move(child<AutoLabel>(frm, "lblLucky")->x(),
                   -child<AutoLabel>(frm, "lblLucky")->height());
        QVERIFY(QMetaObject::invokeMethod(child<QTimer>(frm, "tmrLucky"), "timeout"));
        QCOMPARE(child<AutoLabel>(frm, "lblLucky")->y(),
                 frm.height() - child<QLabel>(frm, "imgBottom")->height());
        child<QTimer>(frm, "tmrLucky")->start();

        // Releasing the mouse on the text pauses the scrolling; the pointer leaving the text
        // resumes it.
        QTest::mouseRelease(child<AutoLabel>(frm, "lblLucky"), Qt::LeftButton);
        QVERIFY(!child<QTimer>(frm, "tmrLucky")->isActive());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(child<AutoLabel>(frm, "lblLucky"), &leave);
        QVERIFY(child<QTimer>(frm, "tmrLucky")->isActive());

        // Space asks again; Yes rebuilds and restarts the results music.
        Dialogs::Script::answerYes(true);
        const int played = child<CuePlayer>(frm, "MediaPlayer1")->history().size();
        space(frm);
        QCOMPARE(Dialogs::Script::texts(Kind::Question).last(),
                 QStringLiteral("已经抽奖完毕，是否显示抽奖结果？"));
        // One more history entry: the results cue is started again.
        QCOMPARE(child<CuePlayer>(frm, "MediaPlayer1")->history().size(), played + 1);

        // Going back stops both timers, the music and the back action, and brings the start prompt
        // back centred with the titles showing.
        child<QAction>(frm, "NReturnBack")->trigger();
        QCOMPARE(frm.state(), DrawState::BackFromResults);
        QVERIFY(!child<QTimer>(frm, "tmrLucky")->isActive());
        QVERIFY(!child<QTimer>(frm, "tmrPreview")->isActive());
        QVERIFY(!child<QAction>(frm, "NReturnBack")->isEnabled());
        QCOMPARE(child<CuePlayer>(frm, "MediaPlayer1")->history().last(), QStringLiteral("stop"));
        QCOMPARE(child<AutoLabel>(frm, "lblLucky")->rawText(),
                 QStringLiteral("请按空格键开始抽奖"));
        QCOMPARE(child<AutoLabel>(frm, "lblLucky")->pos(),
                 QPoint((frm.width() - child<AutoLabel>(frm, "lblLucky")->width()) / 2,
                        (frm.height() - child<AutoLabel>(frm, "lblLucky")->height()) / 2));
        QVERIFY(child<AutoLabel>(frm, "lblMainTitle")->isVisible() &&
                child<AutoLabel>(frm, "lblCurrentPrize")->isVisible());
        // Outside the results view, leaving the text starts no scrolling.
        QCoreApplication::sendEvent(child<AutoLabel>(frm, "lblLucky"), &leave);
        QVERIFY(!child<QTimer>(frm, "tmrLucky")->isActive());

        // The next Space is a stop: stop cue, nobody recorded, the question again.
        space(frm);
        QCOMPARE(child<CuePlayer>(frm, "MediaPlayer1")->history().last(), cue(env, "抽奖停止.mp3"));
        QCOMPARE(Dialogs::Script::texts(Kind::Question).last(), kAllDrawn);
        // Still only the one winner from before.
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID is not null"),
                 QStringLiteral("1"));
    }

    // However the results view is left, its scrolling stops and the draw
    // screen comes back; the pointer leaving the text restarts nothing.
    void leavingTheResultsStopsTheirScrolling_data() {
        // path names how the results are left, and after names the state expected. The paths are:
        // a restart answered Yes, with the pointer leaving during its question or during the
        // notice after it; a restart whose order option is refused; a menu action after a place is
        // added; or going back.
        QTest::addColumn<QString>("path");
        QTest::addColumn<DrawState>("after");
        QTest::newRow("restart, pointer moved during the question")
            << "restart question" << DrawState::Ready;
        QTest::newRow("restart, pointer moved during the notice")
            << "restart notice" << DrawState::Ready;
        QTest::newRow("restart, prize order refused") << "restart refused" << DrawState::Idle;
        QTest::newRow("start, a place added") << "NOpenPrizeTask" << DrawState::Ready;
        QTest::newRow("show results, a place added") << "NShowLuckyName" << DrawState::Ready;
        QTest::newRow("back to the draw") << "NReturnBack" << DrawState::BackFromResults;
    }
    void leavingTheResultsStopsTheirScrolling() {
        QFETCH(QString, path);
        QFETCH(DrawState, after);
        UiTestEnv env;
        const QString id = env.addPrize("一等奖", 1, 1, 1);
        env.addNames({"张三", "李四", "王五"});
        env.exec("update tb_Name set PrizeID = " + id + " where Title = '张三'");
        DrawScreen frm(testStore());
        frm.show();
        Dialogs::Script::answerYes(true);
        space(frm);
        QCOMPARE(frm.state(), DrawState::ResultsShown);
        AutoLabel* lucky = child<AutoLabel>(frm, "lblLucky");
        QTimer* scrolling = child<QTimer>(frm, "tmrLucky");
        QVERIFY(scrolling->isActive());
        auto pointerLeaves = [lucky] {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(lucky, &leave);
        };

        if (path.startsWith("restart")) {
            Dialogs::Script::answerYes(true);
            if (path == "restart question")
                Dialogs::Script::whileNextDialogIsUp(pointerLeaves);
            if (path == "restart notice")
                Dialogs::Script::whileNextDialogIsUp(
                    [&] { Dialogs::Script::whileNextDialogIsUp(pointerLeaves); });
            if (path == "restart refused")
                env.writeConfig("[Main]\nPrizeSort=bogus\n");
            child<QAction>(frm, "NPrizeAgain")->trigger();
        } else {
            if (path != "NReturnBack")
                env.exec("update tb_Prize set AllNum = 2");
            child<QAction>(frm, qPrintable(path))->trigger();
            pointerLeaves();
        }
        QCOMPARE(frm.state(), after);
        // However the results are left, the scrolling is off and the draw layout with its titles
        // is back.
        QVERIFY(!scrolling->isActive());
        QCOMPARE(lucky->rawText(), QStringLiteral("请按空格键开始抽奖"));
        QVERIFY(child<AutoLabel>(frm, "lblMainTitle")->isVisible());
        QVERIFY(child<AutoLabel>(frm, "lblSubTitle")->isVisible());
        QVERIFY(child<AutoLabel>(frm, "lblCurrentPrize")->isVisible());
        QVERIFY(!child<QAction>(frm, "NReturnBack")->isEnabled());
        pointerLeaves();
        QVERIFY(!scrolling->isActive());
        const QPoint at = lucky->pos();
        // A tenth of a second without movement shows that no timer is moving the text.
        QTest::qWait(100);
        QCOMPARE(lucky->pos(), at);
        // After a refused restart, Space selects again, is refused again with a second error, and
        // asks no results question.
        if (after == DrawState::Idle) {
            // Space selects again (and is refused again): no results offered.
            const int questions = int(Dialogs::Script::texts(Kind::Question).size());
            space(frm);
            QCOMPARE(frm.state(), DrawState::Idle);
            QCOMPARE(Dialogs::Script::texts(Kind::Question).size(), questions);
            QCOMPARE(Dialogs::Script::texts(Kind::Error).size(), 2);
        }
    }

    // The results begin with their heading in view, also when the view is
    // rebuilt while the text scrolled out at the top or in below the bar.
    void resultsBeginWithTheirHeadingInView_data() {
        // scrolledTo is where the text is put before the view is rebuilt; kept says whether it
        // must stay there.
        QTest::addColumn<int>("scrolledTo");
        QTest::addColumn<bool>("kept");
        QTest::newRow("heading in view") << 200 << true;
        QTest::newRow("scrolled out at the top") << -300 << false;
        QTest::newRow("coming in below the bar") << 10000 << false;
    }
    void resultsBeginWithTheirHeadingInView() {
        QFETCH(int, scrolledTo);
        QFETCH(bool, kept);
        UiTestEnv env;
        const QString id = env.addPrize("一等奖", 15, 15, 1);
        // Fifteen winners make the results text tall.
        env.addNames(names(15));
        env.exec("update tb_Name set PrizeID = " + id);
        DrawScreen frm(testStore());
        frm.show();
        Dialogs::Script::answerYes(true);
        space(frm);
        QCOMPARE(frm.state(), DrawState::ResultsShown);
        AutoLabel* lucky = child<AutoLabel>(frm, "lblLucky");
        child<QTimer>(frm, "tmrLucky")->stop();
        // A value below the screen is clamped to 20 pixels above the lower edge, under the bottom
        // bar: 10000 becomes the height less 20.
        const int y = scrolledTo > frm.height() ? frm.height() - 20 : scrolledTo;
        lucky->move(lucky->x(), y);
        Dialogs::Script::answerYes(true);
        space(frm); // "是否显示抽奖结果？" Yes: the view is built again
        const int lineHeight = QFontMetrics(lucky->font()).lineSpacing();
        // The first line must lie between the top of the screen and the bottom bar; a heading
        // already in view is not moved.
        QVERIFY(lucky->y() >= 0);
        QVERIFY(lucky->y() + lineHeight <= child<QLabel>(frm, "imgBottom")->y());
        if (kept)
            QCOMPARE(lucky->y(), y);
    }

    // Long prize titles never run the status line under the clock or the hint,
    // nor the prize caption off the screen: they shrink, then are cut short
    // with the whole text as tool tip.
    void longPrizeTitlesNeverCollide_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("titleLength");
        QTest::addColumn<int>("itemLength");
        // Three screen sizes, each with short, middle and long title and item lengths.
        for (const QSize& screen : {QSize(1024, 768), QSize(1280, 800), QSize(1920, 1080)}) {
            QTest::addRow("%dx%d, short", screen.width(), screen.height()) << screen << 3 << 4;
            QTest::addRow("%dx%d, 11 and 20", screen.width(), screen.height())
                << screen << 11 << 20;
            QTest::addRow("%dx%d, 40 and 60", screen.width(), screen.height())
                << screen << 40 << 60;
        }
    }
    void longPrizeTitlesNeverCollide() {
        QFETCH(QSize, screen);
        QFETCH(int, titleLength);
        QFETCH(int, itemLength);
        UiTestEnv env;
        env.writeConfig("[Main]\nHidePrizeNameAndPic=0\n");
        // Repeating one character gives any length wanted.
        const QString title = QString(titleLength, QChar(0x5956)); // 奖
        const QString item = QString(itemLength, QChar(0x7535));   // 电
        env.addPrize(title, 100, 10, 1, item);
        env.addNames(names(20));
        DrawScreen frm(testStore());
        frm.show();
        frm.resize(screen);
        QTRY_COMPARE(frm.size(), screen);
        space(frm);
        space(frm);
        AutoLabel* status = child<AutoLabel>(frm, "lblCurrentPrize");
        AutoLabel* caption = child<AutoLabel>(frm, "lblPrizeTitle");
        QVERIFY(status->rawText().startsWith("正在抽取 " + title + "，"));
        QCOMPARE(caption->rawText(), "奖项：" + title + "\r奖品：" + item);
        // The status line may touch neither the clock nor the hint, must lie on the screen, and is
        // never narrower than its size hint; the caption must end on the screen.
        const QRect s = status->geometry();
        QVERIFY(!s.intersects(child<AutoLabel>(frm, "lblTime")->geometry()));
        QVERIFY(!s.intersects(child<AutoLabel>(frm, "lblTips")->geometry()));
        QVERIFY(s.left() >= 0 && s.right() < frm.width());
        QVERIFY(s.width() >= status->sizeHint().width());
        QVERIFY(caption->geometry().right() < frm.width());
        QVERIFY(caption->width() >= caption->sizeHint().width());
        for (AutoLabel* label : {status, caption}) {
            // Cut short only with the whole text at hand.
            if (label->isElided())
                QCOMPARE(label->toolTip(), QString(label->rawText()).replace('\r', '\n'));
            else
                QCOMPARE(label->text(), QString(label->rawText()).replace('\r', '\n'));
        }
        if (titleLength <= 3 && screen.width() >= 1280) // room enough: centred as ever
            QCOMPARE(status->x(), (frm.width() - status->width()) / 2);
        // Forty characters always cut the caption short, and on the narrowest screen the status
        // line too.
        if (titleLength >= 40)
            QVERIFY(caption->isElided());
        if (titleLength >= 40 && screen.width() <= 1024)
            QVERIFY(status->isElided());
    }

    // Exporting from the draw screen's menu goes through the participant window without showing
    // it. It writes one UTF-8 tab-separated line per winner under a header, each line ending in CR
    // LF.
    void menuExportsTheWinnersThroughTheParticipantWindow() {
        UiTestEnv env;
        const QString id = env.addPrize("一等奖", 2, 2, 1);
        env.addNames({"张三", "李四"});
        env.exec("update tb_Name set PrizeID = " + id + " where Title = '李四'");
        AppRoot root;
        DrawScreen& frm = *root.drawScreen();
        NameListWindow& names = *root.nameList();
        const QString path = env.dir() + "winners.txt";
        // The save answer is queued before the trigger; exactly one save dialog comes, with a
        // default name that begins with the winner-list name.
        Dialogs::Script::answerSaveFile(path);
        child<QAction>(frm, "NExportLucky")->trigger();
        QVERIFY(!names.isVisible()); // the window need not be shown
        const auto saves = Dialogs::Script::log();
        QCOMPARE(saves.size(), 1);
        QCOMPARE(saves[0].kind, Kind::SaveFile);
        QVERIFY(saves[0].text.startsWith("中奖名单"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()),
                 QStringLiteral("序号\t抽奖显示内容(不能重复)\t中奖奖项\t部门\t抽奖券数\t照片\t\r\n"
                                "1\t李四\t一等奖\t\t1\t\t\r\n"));
        // NName is what shows the participant window.
        child<QAction>(frm, "NName")->trigger();
        QVERIFY(names.isVisible());
    }

    // "作废重抽" in the participant list frees a place; the draw screen selects
    // that prize at once when its turn has come, so Space, Space redraws it.
    void aVoidReselectsThePrizeWithTheFreePlace_data() {
        // Whether both prizes were drawn before the void, so the screen is either Ready on the
        // second prize or AllDrawn.
        QTest::addColumn<bool>("drawAll");
        QTest::newRow("a later prize ready") << false;
        QTest::newRow("every prize drawn") << true;
    }
    void aVoidReselectsThePrizeWithTheFreePlace() {
        QFETCH(bool, drawAll);
        UiTestEnv env;
        // Ascending order draws 一等奖 (3 places in one round) before 二等奖 (2 places in one round).
        env.writeConfig("[Main]\nPrizeSort=asc\n");
        const QString a = env.addPrize("一等奖", 3, 3, 1);
        const QString b = env.addPrize("二等奖", 2, 2, 2);
        env.addNames(names(10));
        AppRoot root;
        DrawScreen& frm = *root.drawScreen();
        NameListWindow& list = *root.nameList();
        frm.show();
        const int rounds = drawAll ? 2 : 1;
        space(frm);
        for (int i = 0; i < rounds; ++i) {
            if (i > 0)
                space(frm); // the next round comes on
            space(frm);
            waitForPicks(frm, i == 0 ? 3 : 2);
            space(frm);
        }
        QCOMPARE(frm.state(), drawAll ? DrawState::AllDrawn : DrawState::Ready);

        list.show();
        child<QPushButton>(list, "btnLucky")->click();
        list.adapter()->selectRow(0, true); // a winner of 一等奖
        // The voided name is kept, to check that it is never drawn again.
        const QString voided = list.adapter()->cell(2, 0);
        Dialogs::Script::answerYes(true);
        child<QPushButton>(list, "btnVoidLucky")->click();
        // The void reselects 一等奖 at once with its replacement line: 2 of 3 drawn.
        QCOMPARE(frm.state(), DrawState::Ready);
        QCOMPARE(QString::number(frm.session().prize().id), a);
        QCOMPARE(child<AutoLabel>(frm, "lblCurrentPrize")->rawText(),
                 QStringLiteral("准备补抽 一等奖 1 名（作废后补抽，已抽2名 / 共 3名）"));

        space(frm);
        waitForPicks(frm, 1);
        QVERIFY(!frm.session().candidates().contains(voided));
        space(frm);
        QCOMPARE(winnersOf(env, a).size(), 3);
        QVERIFY(!winnersOf(env, a).contains(voided));
        // With 二等奖 still undrawn, the screen moves on to it; with both drawn, it stays on 一等奖 and
        // AllDrawn.
        QCOMPARE(QString::number(frm.session().prize().id), drawAll ? a : b);
        QCOMPARE(frm.state(), drawAll ? DrawState::AllDrawn : DrawState::Ready);
        // The last stops ask nothing: the question waits for the next Space.
        QCOMPARE(Dialogs::Script::texts(Kind::Question).count(kAllDrawn), 0);
    }

    void aVoidIsRefusedWhileARoundRolls() {
        UiTestEnv env;
        // N1 already holds one of the two places; the void of N1 is tried while the second round
        // rolls.
        const QString a = env.addPrize("一等奖", 2, 1, 1);
        env.addNames(names(5));
        env.exec("update tb_Name set PrizeID = " + a + " where Title = 'N1'");
        AppRoot root;
        DrawScreen& frm = *root.drawScreen();
        NameListWindow& list = *root.nameList();
        frm.show();
        list.show();
        child<QPushButton>(list, "btnLucky")->click();
        list.adapter()->selectRow(0, true); // N1
        space(frm);
        space(frm); // rolling
        waitForPicks(frm, 1);
        Dialogs::Script::answerYes(true);
        child<QPushButton>(list, "btnVoidLucky")->click();
        QCOMPARE(Dialogs::Script::texts(Kind::Error),
                 QStringList({"正在抽奖，请先在抽奖界面按空格键停止本轮抽奖，再作废重抽。"}));
        QCOMPARE(env.scalar("select PrizeID from tb_Name where Title = 'N1'"), a);
        QCOMPARE(frm.state(), DrawState::Rolling);
        Dialogs::Script::clear(); // the unused Yes
        space(frm);               // stopped and recorded: the prize is complete
        QCOMPARE(frm.state(), DrawState::AllDrawn);
        // Once the round has stopped, the same void goes through: N1 loses the prize and the
        // screen is ready for the replacement.
        list.adapter()->selectRow(0, true);
        Dialogs::Script::answerYes(true);
        child<QPushButton>(list, "btnVoidLucky")->click();
        // ifnull turns the NULL into text that the comparison can read.
        QCOMPARE(env.scalar("select ifnull(PrizeID, 'NULL') from tb_Name where Title = 'N1'"),
                 QStringLiteral("NULL"));
        QCOMPARE(frm.state(), DrawState::Ready);
    }

    // A winner voided while the results scroll: the draw comes back with the
    // replacement ready, and the next Space draws it.
    void aVoidDuringTheResultsReturnsWithTheReplacementReady() {
        UiTestEnv env;
        const QString a = env.addPrize("一等奖", 2, 2, 1);
        // Both places are taken by 甲 and 乙; 丙 is added afterwards with no prize, so it is the only
        // name the replacement can draw.
        env.addNames({"甲", "乙"});
        env.exec("update tb_Name set PrizeID = " + a);
        env.addNames({"丙"});
        AppRoot root;
        DrawScreen& frm = *root.drawScreen();
        NameListWindow& list = *root.nameList();
        frm.show();
        Dialogs::Script::answerYes(true);
        space(frm);
        QCOMPARE(frm.state(), DrawState::ResultsShown);
        list.show();
        child<QPushButton>(list, "btnLucky")->click();
        list.adapter()->selectRow(0, true);
        const QString voided = list.adapter()->cell(2, 0);
        Dialogs::Script::answerYes(true);
        child<QPushButton>(list, "btnVoidLucky")->click();
        QCOMPARE(frm.state(), DrawState::Ready);
        QVERIFY(!child<QAction>(frm, "NReturnBack")->isEnabled()); // the results are left
        QCOMPARE(child<AutoLabel>(frm, "lblCurrentPrize")->rawText(),
                 QStringLiteral("准备补抽 一等奖 1 名（作废后补抽，已抽1名 / 共 2名）"));
        space(frm);
        waitForPicks(frm, 1);
        QCOMPARE(frm.session().picks(), QStringList{"丙"});
        space(frm);
        QCOMPARE(winnersOf(env, a).contains(voided), false);
        QCOMPARE(winnersOf(env, a).size(), 2);
        // The last log event marks a replacement draw.
        QCOMPARE(env.scalar("select Event from tb_DrawLog order by id desc limit 1"),
                 QStringLiteral("补抽"));
    }

    // Winners cleared in an admin window leave the draw screen at once; a
    // save in the settings window during the results keeps the titles off.
    void adminChangesReachTheScreen_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::newRow("只清空全部中奖记录") << "prizes"
                                            << "btnCleanLucky";
        QTest::newRow("清空全部奖项和中奖记录") << "prizes"
                                                << "btnCleanAll";
        QTest::newRow("名单：清空中奖记录") << "names"
                                            << "btnCleanAllLucky";
    }
    void adminChangesReachTheScreen() {
        QFETCH(QString, window);
        QFETCH(QString, control);
        UiTestEnv env;
        // Four places, two a round: one recorded round leaves two names on screen before the
        // clearing.
        env.addPrize("一等奖", 4, 2, 1);
        env.addNames(names(6));
        AppRoot root;
        DrawScreen& frm = *root.drawScreen();
        frm.show();
        space(frm);
        space(frm);
        waitForPicks(frm, 2);
        space(frm);
        QCOMPARE(shownLines(frm).size(), 2);

        Dialogs::Script::answerYes(true);
        if (window == "prizes") {
            root.prizeList()->show();
            child<QPushButton>(*root.prizeList(), qPrintable(control))->click();
        } else {
            root.nameList()->show();
            child<QPushButton>(*root.nameList(), qPrintable(control))->click();
        }
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID is not null"), "0");
        QCOMPARE(child<AutoLabel>(frm, "lblLucky")->rawText(),
                 QStringLiteral("请按空格键开始抽奖"));
        // btnCleanAll removes the prize too, so nothing can be selected; otherwise the screen is
        // ready on round 1 of 2 with nothing drawn.
        if (control == "btnCleanAll") {
            QCOMPARE(frm.state(), DrawState::Idle);
        } else {
            QCOMPARE(frm.state(), DrawState::Ready);
            QCOMPARE(child<AutoLabel>(frm, "lblCurrentPrize")->rawText(),
                     "准备抽取 一等奖，本轮抽取 2 名（第1轮 / 总2轮，已抽0名 / 共 4名）");
        }
    }

    // A settings save during the results must not bring the titles back over them; the new title
    // appears only after going back.
    void aSettingsSaveKeepsTheResultsClear() {
        UiTestEnv env;
        const QString id = env.addPrize("一等奖", 1, 1, 1);
        env.addNames({"张三"});
        env.exec("update tb_Name set PrizeID = " + id);
        DrawScreen frm(testStore());
        frm.show();
        Dialogs::Script::answerYes(true);
        space(frm);
        QCOMPARE(frm.state(), DrawState::ResultsShown);
        env.writeConfig("[Main]\nMainTitle=新标题\n");
        frm.loadScreenLayout(); // what a save in the settings window does
        QVERIFY(!child<AutoLabel>(frm, "lblMainTitle")->isVisible());
        QVERIFY(!child<AutoLabel>(frm, "lblSubTitle")->isVisible());
        QVERIFY(!child<AutoLabel>(frm, "lblCurrentPrize")->isVisible());
        // The results keep the title they were built with.
        QVERIFY(
            child<AutoLabel>(frm, "lblLucky")->rawText().startsWith("Quorva抽奖软件\r抽奖结果"));
        child<QAction>(frm, "NReturnBack")->trigger();
        QVERIFY(child<AutoLabel>(frm, "lblMainTitle")->isVisible());
        QCOMPARE(child<AutoLabel>(frm, "lblMainTitle")->rawText(), QStringLiteral("新标题"));
    }

    // One win, then a restart answered Yes: the log export must list the two events oldest first.
    void theDrawLogIsExportedOldestFirst() {
        UiTestEnv env;
        const QString a = env.addPrize("一等奖", 1, 1, 1);
        env.addNames({"O'Neil"});
        DrawScreen frm(testStore());
        frm.show();
        space(frm);
        space(frm);
        waitForPicks(frm, 1);
        space(frm); // recorded; every prize drawn (the question answered No)
        Dialogs::Script::answerYes(true);
        child<QAction>(frm, "NPrizeAgain")->trigger();
        // Earlier dialogs are dropped, so the log holds only the export's save dialog.
        Dialogs::Script::clear();

        const QString path = env.dir() + "log.txt";
        Dialogs::Script::answerSaveFile(path);
        child<QAction>(frm, "NExportLog")->trigger();
        const auto asked = Dialogs::Script::log();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].kind, Kind::SaveFile);
        QVERIFY(asked[0].text.startsWith("抽奖记录"));
        QVERIFY(asked[0].detail.contains("*.xlsx"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
        // A header, two rows, and the empty piece after the final CR LF: four parts.
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0],
                 QStringLiteral("序号\t时间\t操作\t奖项id\t奖项\t轮次\t抽奖显示内容\t补抽替换\t"));
        // Times are matched by their shape only, year first and down to seconds.
        const QString time = "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d";
        QVERIFY2(QRegularExpression("^1\t" + time + "\t中奖\t" + a + "\t一等奖\t1\tO'Neil\t\t$")
                     .match(lines[1])
                     .hasMatch(),
                 qPrintable(lines[1]));
        QVERIFY2(QRegularExpression("^2\t" + time + "\t重新开始抽奖\t\t\t\t\t\t$")
                     .match(lines[2])
                     .hasMatch(),
                 qPrintable(lines[2]));
        QCOMPARE(lines[3], QString());
    }

    void restartClearsEveryWinner() {
        UiTestEnv env;
        env.writeConfig("[Main]\nPrizeSort=asc\n");
        const QString a = env.addPrize("一等奖", 1, 1, 1);
        env.addPrize("二等奖", 1, 1, 2);
        env.addNames({"x", "y", "z"});
        env.exec("update tb_Name set PrizeID = " + a + " where Title = 'x'");
        // x holds a's id and y an empty text, which is not null; the not-null count after the
        // restart covers both rows.
        env.exec("update tb_Name set PrizeID = '' where Title = 'y'");
        DrawScreen frm(testStore());
        frm.show();
        child<QAction>(frm, "NPrizeAgain")->trigger(); // answered No
        QCOMPARE(Dialogs::Script::texts(Kind::Question),
                 QStringList({"执行此操作将清除所有中奖记录，且不能恢复！是否继续执行？"}));
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID = " + a),
                 QStringLiteral("1"));
        QCOMPARE(frm.state(), DrawState::Idle);

        Dialogs::Script::answerYes(true);
        child<QAction>(frm, "NPrizeAgain")->trigger();
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID is not null"),
                 QStringLiteral("0"));
        QCOMPARE(Dialogs::Script::texts(Kind::Info),
                 QStringList({"已经清空全部中奖记录，请重新抽奖！"}));
        // After the restart, the first prize by Sort is selected and ready, with the start prompt
        // in the centre.
        QCOMPARE(frm.state(), DrawState::Ready);
        QCOMPARE(
            child<AutoLabel>(frm, "lblCurrentPrize")->rawText(),
            QStringLiteral("准备抽取 一等奖，本轮抽取 1 名（第1轮 / 总1轮，已抽0名 / 共 1名）"));
        QCOMPARE(child<AutoLabel>(frm, "lblLucky")->rawText(),
                 QStringLiteral("请按空格键开始抽奖"));
        QVERIFY(child<AutoLabel>(frm, "lblCurrentPrize")->isVisible());
    }

    void prizeCaptionAndPictureWhenShown() {
        UiTestEnv env;
        env.writeConfig("[Main]\nHidePrizeNameAndPic=0\nPrizeSort=asc\n");
        QDir().mkpath(env.dataDir() + "奖品图片");
        QImage pic(40, 30, QImage::Format_RGB32);
        pic.fill(Qt::red);
        QVERIFY(pic.save(env.dataDir() + "奖品图片/p.png"));
        // The first prize has an item and a 40×30 picture; the second has a blank item and a
        // picture file that does not exist.
        env.addPrize("一等奖", 1, 1, 1, "电脑", "p.png");
        env.addPrize("二等奖", 1, 1, 2, " \t ", "missing.png");
        env.addNames({"a", "b"});
        DrawScreen frm(testStore());
        frm.show();
        space(frm);
        QCOMPARE(child<AutoLabel>(frm, "lblPrizeTitle")->rawText(),
                 QString()); // changes when a round starts
        space(frm);
        QCOMPARE(child<AutoLabel>(frm, "lblPrizeTitle")->rawText(),
                 QStringLiteral("奖项：一等奖\r奖品：电脑"));
        QVERIFY(child<AutoLabel>(frm, "lblPrizeTitle")->isVisible() &&
                child<QLabel>(frm, "imgPrizePic")->isVisible());
        QCOMPARE(child<QLabel>(frm, "imgPrizePic")->pixmap().size(), QSize(40, 30));
        // The picture hangs five pixels below the caption.
        QCOMPARE(child<QLabel>(frm, "imgPrizePic")->y(),
                 child<AutoLabel>(frm, "lblPrizeTitle")->y() +
                     child<AutoLabel>(frm, "lblPrizeTitle")->height() + 5);
        waitForPicks(frm, 1);
        space(frm);
        // The finished prize stays on show until the next round starts.
        QCOMPARE(frm.session().prize().title, QStringLiteral("二等奖"));
        QCOMPARE(child<AutoLabel>(frm, "lblPrizeTitle")->rawText(),
                 QStringLiteral("奖项：一等奖\r奖品：电脑"));
        space(frm);
        // The next prize's caption has no item line, and with its file missing it shows no
        // picture.
        QCOMPARE(child<AutoLabel>(frm, "lblPrizeTitle")->rawText(), QStringLiteral("奖项：二等奖"));
        QVERIFY(child<QLabel>(frm, "imgPrizePic")->pixmap().isNull());
    }

    // Without the option, the caption and picture stay hidden even while the names roll.
    void prizeCaptionHiddenByDefault() {
        UiTestEnv env;
        env.addPrize("一等奖", 1, 1, 1, "电脑");
        env.addNames({"a"});
        DrawScreen frm(testStore());
        frm.show();
        space(frm);
        space(frm);
        QVERIFY(!child<AutoLabel>(frm, "lblPrizeTitle")->isVisible());
        QVERIFY(!child<QLabel>(frm, "imgPrizePic")->isVisible());
    }

    // Space pressed before the first frame: the rolling music is not
    // replaced by the start tune that waited for that frame.
    void aRoundStartedBeforeTheFirstFrameKeepsItsMusic() {
        UiTestEnv env;
        prepareCueDraw(env);
        DrawScreen frm(testStore());
        frm.show();
        space(frm);
        space(frm);
        // Waiting for the window, and a little longer, gives any start tune held for the first
        // frame its chance to play, so its absence means something.
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QTest::qWait(50);
        CuePlayer* p = child<CuePlayer>(frm, "MediaPlayer1");
        QCOMPARE(p->history(), QStringList({cue(env, "抽奖进行中.mp3")}));
    }

    void cuesFollowTheDraw() {
        UiTestEnv env;
        prepareCueDraw(env);
        DrawScreen frm(testStore());
        frm.show();
        CuePlayer* p = child<CuePlayer>(frm, "MediaPlayer1");
        // The start tune plays once the window is shown.
        QTRY_COMPARE(p->history(), QStringList({cue(env, "运行程序.mp3")}));
        p->simulateEndOfMedia(); // the start-up tune is not repeated
        QCOMPARE(p->history().size(), 1);

        space(frm); // select
        space(frm); // start: rolling music
        QCOMPARE(p->history().last(), cue(env, "抽奖进行中.mp3"));
        p->simulateEndOfMedia(); // repeats while rolling
        // The history after the start tune: the rolling cue, then the rolling cue once more after
        // the end of media.
        QCOMPARE(p->history().mid(1),
                 QStringList({cue(env, "抽奖进行中.mp3"), cue(env, "抽奖进行中.mp3")}));
        waitForPicks(frm, 1);
        space(frm); // stop
        QCOMPARE(p->history().last(), cue(env, "抽奖停止.mp3"));
        p->simulateEndOfMedia(); // the stop sound plays once
        QCOMPARE(p->history().last(), cue(env, "抽奖停止.mp3"));
        space(frm); // the next round comes on
        space(frm); // its start cuts a stop sound off
        QCOMPARE(p->history().last(), cue(env, "抽奖进行中.mp3"));
        waitForPicks(frm, 1);
        space(frm); // last stop
        Dialogs::Script::answerYes(true);
        space(frm); // the next Space, then Yes: results music
        // The last stop's cue, then the results cue after Yes.
        QCOMPARE(p->history().mid(p->history().size() - 2),
                 QStringList({cue(env, "抽奖停止.mp3"), cue(env, "展示中奖名单.mp3")}));
        p->simulateEndOfMedia();
        QCOMPARE(p->history().last(), cue(env, "展示中奖名单.mp3"));
        const int count = p->history().size();
        child<QAction>(frm, "NReturnBack")->trigger();
        // Going back logs a stop and nothing plays; a later end of media starts nothing.
        QCOMPARE(p->history().size(), count + 1);
        QCOMPARE(p->history().last(), QStringLiteral("stop"));
        QVERIFY(!p->isPlaying());
        p->simulateEndOfMedia(); // silence stays silence
        QCOMPARE(p->history().size(), count + 1);
    }

    void missingCueFilesChangeNothing() {
        UiTestEnv env; // the test program folder has no sound files at all
        const QString id = env.addPrize("一等奖", 1, 1, 1);
        env.addNames({"a"});
        DrawScreen frm(testStore());
        frm.show();
        space(frm);
        space(frm);
        // Without the files the player stays silent, and the draw runs through as usual.
        QVERIFY(!child<CuePlayer>(frm, "MediaPlayer1")->isPlaying());
        waitForPicks(frm, 1);
        space(frm);
        QCOMPARE(winnersOf(env, id), QSet<QString>({"a"}));
        QCOMPARE(frm.state(), DrawState::AllDrawn);
    }

    // Space presses at random moments, also while the loops of the draw run,
    // must never record anything but the complete picks shown by one tick.
    void spacePressesAtRandomMoments() {
        UiTestEnv env;
        // Three prizes of 7, 5 and 4 places, taking 3, 2 and 4 a round, among 30 names: 16 places
        // in all.
        const QStringList ids = {env.addPrize("A", 7, 3, 1), env.addPrize("B", 5, 2, 2),
                                 env.addPrize("C", 4, 4, 3)};
        env.addNames(names(30));
        DrawScreen frm(testStore());
        frm.show();

        struct Commit {
            QString prize, title, shown;
        };
        QList<Commit> commits;
        const QRegularExpression update(" set PrizeID = (\\d+)\r\n where Title ='(.*)'\r\n$");
        // Each winner update is caught with its prize, its title, and what the screen showed at
        // that moment.
        setStatementObserver([&](const QString& sql) {
            auto m = update.match(sql);
            if (m.hasMatch())
                commits.append({m.captured(1), m.captured(2), shownLines(frm).join("\r\n")});
        });

        // A fixed seed makes the 400 press times repeat from run to run.
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> when(0, 12000);
        const int presses = 400;
        for (int i = 0; i < presses; ++i) {
            QTimer::singleShot(when(rng), &frm, [&frm] {
                // Presses and releases are posted rather than sent, so they arrive from the event
                // loop at any point, including inside the screen's own loops.
                QCoreApplication::postEvent(
                    &frm, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " "));
                QCoreApplication::postEvent(
                    &frm, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " "));
            });
        }
        // Half a second beyond the last scheduled press.
        QTest::qWait(12500);
        setStatementObserver(nullptr);

        // Consecutive commits shown by the same tick form one round: exactly its texts.
        QSet<QString> everWon;
        // A run of commits made under the same screen text and prize is one round: its titles must
        // be exactly the names shown, with one update each.
        for (int i = 0; i < commits.size();) {
            int j = i;
            QSet<QString> round;
            while (j < commits.size() && commits[j].shown == commits[i].shown &&
                   commits[j].prize == commits[i].prize)
                round.insert(commits[j++].title);
            const QStringList shown = commits[i].shown.split("\r\n", Qt::SkipEmptyParts);
            QCOMPARE(round, QSet<QString>(shown.begin(), shown.end()));
            QCOMPARE(j - i, shown.size());
            for (const QString& t : round) {
                // Repeats are refused by default, so no title may win twice.
                QVERIFY2(!everWon.contains(t), qPrintable(t + " won twice"));
                everWon.insert(t);
            }
            i = j;
        }
        QVERIFY(!commits.isEmpty());
        QueryResult r = queryTable("select AllNum, HadNum from vb_Prize_HadNum", kDatabaseFile);
        // No prize holds more winners than it has places.
        for (; !r.atEnd(); r.next())
            QVERIFY(r.fieldAsString("HadNum").toInt() <= r.fieldAsString("AllNum").toInt());
        // Every winner in the table was caught by the observer.
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID is not null").toInt(),
                 int(everWon.size()));
    }
};

// QTEST_MAIN builds the application and runs each private slot of TestDraw, with init before each
// one.
QTEST_MAIN(TestDraw)
#include "test_drawflow.moc"
