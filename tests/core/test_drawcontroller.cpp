/*
 * Drives DrawController through scripted keys, ticks and menu commands against a real test store,
 * with RecordingView turning each view call into a short tagged log line. The flow table gives,
 * for each starting setup, the actions taken, the yes/no replies queued for questions, the
 * expected DrawState and number of recorded winners, and log prefixes that must or must not
 * appear. act maps each action word to one controller call or to SQL run through OtherProgram,
 * which is how a row makes the store fail, recover or lose its winners. Further tests cover the
 * prize-order setting, options read at each round, held-key handling and picks renamed mid-round.
 * init reseeds RandomSource before every test so picks repeat between runs.
 */
#include "CoreTestSupport.h"

#include "core/draw/DrawController.h"
#include "core/draw/DrawView.h"
#include "core/store/Store.h"
#include "core/support/RandomSource.h"

#include <QTest>
#include <deque>
#include <functional>

// The Space flow without a screen: a recording view stands in for the draw
// screen, questions take scripted answers, and the store fails on demand
// through a trigger another program installs.
namespace {

// Bidirectional isolation marks around shown texts are not what a test reads.
QString plain(QString text) {
    // Strips the four isolate marks U+2066 to U+2069, so a log entry can be matched by a plain
    // prefix.
    for (const QChar mark : {QChar(0x2066), QChar(0x2067), QChar(0x2068), QChar(0x2069)})
        text.remove(mark);
    return text;
}

// Appends a tag such as "prompt", "status:…", "winners:N" or "ask!:…" to log for each call it
// logs, and keeps the latest picks, status and flags for direct checks.
class RecordingView : public DrawView {
public:
    QStringList log;
    // Replies for ask, taken from the front in order; flow fails if any are left unused.
    std::deque<bool> answers;
    QStringList picks;
    bool pickedAreWinners = false;
    bool rolling = false;
    bool running = false;
    bool resultsUp = false;
    QString status;

    void showReadyPrompt() override {
        // Cleared so picks from a finished round are not read as the current ones.
        picks.clear();
        log << QStringLiteral("prompt");
    }
    void showPicks(const QStringList& shown, bool winners) override {
        picks = shown;
        pickedAreWinners = winners;
        // Only winner lists are logged, with their count, so the names shown on every tick while
        // rolling do not fill the log.
        if (winners)
            log << QStringLiteral("winners:%1").arg(shown.size());
    }
    void showStatus(const QString& text, bool) override {
        status = plain(text);
        log << QStringLiteral("status:") + status;
    }
    void showPrize(const Prize* prize) override {
        log << QStringLiteral("prize:") + (prize ? plain(prize->title) : QStringLiteral("-"));
    }
    void showTitles(bool show) override { log << QStringLiteral("titles:%1").arg(show); }
    void showResults(const QString&) override {
        resultsUp = true;
        log << QStringLiteral("results");
    }
    void updateResults(const QString&) override { log << QStringLiteral("results-updated"); }
    void leaveResults() override {
        resultsUp = false;
        log << QStringLiteral("results-left");
    }
    void setRolling(bool on) override { rolling = on; }
    void setMenuState(bool, bool) override {}
    void playCue(DrawCue cue) override {
        // Indexed by the DrawCue value, so this order must match the order of DrawCue's values.
        static const char* names[] = {"Rolling", "Stopped", "Results"};
        log << QStringLiteral("cue:") + QLatin1String(names[int(cue)]);
    }
    void stopCue() override { log << QStringLiteral("cue-stop"); }
    bool ask(const QString& question, bool destructive) override {
        // A destructive question is tagged "ask!:" so rows can check its kind as well as its
        // wording.
        log << QStringLiteral("ask%1:").arg(destructive ? QStringLiteral("!") : QString()) +
                   plain(question);
        if (answers.empty())
            return false;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void tellError(const QString& text) override { log << QStringLiteral("error:") + plain(text); }
    void tellInfo(const QString& text) override { log << QStringLiteral("info:") + plain(text); }
    void tellMessage(const QString& text) override {
        log << QStringLiteral("message:") + plain(text);
    }
    void tellRoundRunning(bool on) override { running = on; }
    // Stands for the events the screen takes while it is kept alive.
    std::function<void()> onKeepAlive;
    void keepAlive() override {
        // Lets a test run code, such as another Space, in the middle of a controller step or tick.
        if (onKeepAlive)
            onKeepAlive();
    }
    QString mainTitle() const override { return QStringLiteral("年会"); }
};

// While this trigger exists, every update of tb_Name aborts with a disk I/O message, so both
// recording winners and clearing them fail; "heal" drops it again.
const char kFailTrigger[] = "create trigger tr_fail before update on tb_Name "
                            "begin select raise(abort, 'disk I/O error'); end";

} // namespace

// Exercises the draw state machine; each test builds its own TestEnv, so no store data carries
// over between rows.
class TestDrawController : public QObject {
    Q_OBJECT

    // Prizes and names of each starting point.
    static void prepare(TestEnv& env, const QString& setup) {
        // "two" gives two prizes and five names, enough for one round of 三等奖 and then one of 一等奖.
        if (setup == QLatin1String("two")) {
            env.addPrize(QStringLiteral("一等奖"), 1, 1, 1);
            env.addPrize(QStringLiteral("三等奖"), 2, 2, 2);
            env.addNames({"甲", "乙", "丙", "丁", "戊"});
        } else if (setup == QLatin1String("noprize")) {
            env.addNames({"甲", "乙"});
        } else if (setup == QLatin1String("nonames")) {
            env.addPrize(QStringLiteral("一等奖"), 1, 1, 1);
        } else if (setup == QLatin1String("allwon")) {
            // Two places, one name: the second round finds nobody left.
            env.addPrize(QStringLiteral("一等奖"), 2, 1, 1);
            env.addNames({"甲"});
        } else {
            // An unknown setup word aborts the run rather than letting a misspelt row pass.
            qFatal("unknown setup");
        }
    }

    static void act(TestEnv& env, DrawController& draw, const QString& action) {
        // Each word maps to one call; "fail", "heal" and "cleared" change the store from outside
        // the controller.
        if (action == QLatin1String("space"))
            draw.step();
        else if (action == QLatin1String("tick"))
            draw.tick();
        else if (action == QLatin1String("select"))
            draw.selectCommand();
        else if (action == QLatin1String("return"))
            draw.returnCommand();
        else if (action == QLatin1String("restart"))
            draw.restartCommand();
        else if (action == QLatin1String("busy"))
            draw.setListBusy(QStringLiteral("import"), true);
        else if (action == QLatin1String("idle"))
            draw.setListBusy(QStringLiteral("import"), false);
        else if (action == QLatin1String("fail"))
            OtherProgram(env).exec(kFailTrigger);
        else if (action == QLatin1String("heal"))
            OtherProgram(env).exec("drop trigger tr_fail");
        else if (action == QLatin1String("cleared")) {
            // Another window cleared every winner and told the draw.
            OtherProgram(env).exec("update tb_Name set PrizeID = null");
            // The data changed behind the controller, so it is told to reload its winners.
            draw.winnersChanged();
        } else
            qFatal("unknown action %s", qPrintable(action));
    }

private Q_SLOTS:
    // A fixed seed before every test function makes the picks, and so the winner counts and logs,
    // the same on each run.
    void init() { RandomSource::seed(20261213); }

    // Every state against the keys and menu commands that move it, with the
    // store failing and questions answered either way. `seen` must appear in
    // the view's log in this order; `unseen` must not appear after the last
    // `mark` action (the whole log when there is none).
    void flow_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("winners");
        QTest::addColumn<QStringList>("seen");
        QTest::addColumn<QStringList>("unseen");

        // Exact first-round status of 三等奖, used as a prefix wherever that prize comes on.
        const QString ready3 =
            "status:准备抽取 三等奖，本轮抽取 2 名（第1轮 / 总1轮，已抽0名 / 共 2名）";
        const QString ready1 =
            "status:准备抽取 一等奖，本轮抽取 1 名（第1轮 / 总1轮，已抽0名 / 共 1名）";
        // Plain ints, because the state column is an int and is compared as one in flow.
        const int Idle = int(DrawState::Idle), Ready = int(DrawState::Ready),
                  Rolling = int(DrawState::Rolling), AllDrawn = int(DrawState::AllDrawn),
                  Failed = int(DrawState::RecordFailed), Results = int(DrawState::ResultsShown),
                  Back = int(DrawState::BackFromResults);
        // For rows that expect no question to be asked.
        const QList<bool> none;

        // Fresh folder: the draw walks from the last prize up, as the prize
        // window says ("从后面奖项开始抽奖").
        QTest::newRow("idle, space: last prize first")
            << "two" << QStringList{"space"} << none << Ready << 0 << QStringList{ready3}
            << QStringList{"cue:Rolling"};
        // The menu command selects the prize just as the first Space does.
        QTest::newRow("idle, menu select") << "two" << QStringList{"select"} << none << Ready << 0
                                           << QStringList{ready3} << QStringList{};
        // With no prize the draw stays Idle, says how to add one and never reaches the all-drawn
        // question.
        QTest::newRow("no prize at all")
            << "noprize" << QStringList{"space"} << none << Idle << 0
            << QStringList{"error:"
                           "还没有设置奖项，无法抽奖。请先在右键菜单“第一步：设置奖项”中添加奖项。"}
            << QStringList{"ask:已经抽奖完毕，是否显示所有抽奖结果？"};
        // The first Space selects the prize, the second starts the round, and the tick follows;
        // nothing is recorded yet.
        QTest::newRow("ready, space: rolls with its cue")
            << "two" << QStringList{"space", "space", "tick"} << none << Rolling << 0
            << QStringList{"status:正在抽取 三等奖，本轮抽取 2 名（第1轮 / 总1轮，已抽0名 / 共 "
                           "2名）",
                           "cue:Rolling"}
            << QStringList{};
        // A prize but no names: the second Space finds nobody, so the state stays Ready and no cue
        // plays.
        QTest::newRow("nobody at all: no round, no cue")
            << "nonames" << QStringList{"space", "space"} << none << Ready << 0
            << QStringList{"prompt", "error:没有可抽取的参选人：所有参选人都已中奖或已作废。"
                                     "请在“第二步：设置名单”中添加名单。"}
            << QStringList{"cue:Rolling", "cue:Stopped"};
        // The first stop records 甲; the later Spaces bring on the second round and try to roll it,
        // which finds nobody left, so state stays Ready with one winner.
        QTest::newRow("nobody left: the last winner leaves the screen")
            << "allwon" << QStringList{"space", "space", "tick", "space", "space", "space"} << none
            << Ready << 1
            << QStringList{"winners:1",
                           "status:准备抽取 一等奖，本轮抽取 1 名（第2轮 / 总2轮，已抽1名 / 共 "
                           "2名）",
                           "prompt",
                           "error:没有可抽取的参选人：所有参选人都已中奖或已作废。"
                           "请在“第二步：设置名单”中添加名单。"}
            << QStringList{};
        // The fourth Space stops and records two names; the next prize's status and any message
        // must not show until another Space.
        QTest::newRow("rolling, space: recorded, next prize ready")
            << "two" << QStringList{"space", "space", "tick", "space"} << none << Ready << 2
            << QStringList{"cue:Stopped", "winners:2",
                           "status:三等奖 第1轮中奖 2 名（已抽2名 / 共 2名），请按空格键继续"}
            << QStringList{"message:", "status:准备抽取 一等奖"};
        // The winners keep their round's name until the next Space brings
        // the next prize on; the Space after starts it.
        QTest::newRow("after a stop, space: the next prize comes on")
            << "two" << QStringList{"space", "space", "tick", "space", "space"} << none << Ready
            << 2
            << QStringList{"winners:2",
                           "status:三等奖 第1轮中奖 2 名（已抽2名 / 共 2名），请按空格键继续",
                           "prompt", ready1}
            << QStringList{};
        // The trigger makes the record fail: state RecordFailed, no winner stored, and no winner
        // list shown.
        QTest::newRow("record fails: picks kept, next space records them")
            << "two" << QStringList{"space", "space", "tick", "fail", "space"} << none << Failed
            << 0
            << QStringList{"message:"
                           "本轮中奖名单未能保存，本轮没有记录任何人。名单仍在屏幕上，请按空格键再"
                           "次保存。"}
            << QStringList{"winners:2"};
        // Once the trigger is dropped, the next Space stores the same kept picks, giving two
        // winners.
        QTest::newRow("record fails, then succeeds")
            << "two" << QStringList{"space", "space", "tick", "fail", "space", "heal", "space"}
            << none << Ready << 2
            << QStringList{"message:", "winners:2",
                           "status:三等奖 第1轮中奖 2 名（已抽2名 / 共 2名），请按空格键继续"}
            << QStringList{};
        // Ticks in the failed state leave the picks and state as they were.
        QTest::newRow("failed record: no tick changes the picks")
            << "two" << QStringList{"space", "space", "tick", "fail", "space", "tick", "tick"}
            << none << Failed << 0 << QStringList{"message:"} << QStringList{};
        // After the last stop the winners stay up with the true figures; the
        // question waits for the next Space.
        QTest::newRow("last stop: no question over the winners")
            << "two"
            << QStringList{"space", "space", "tick", "space", "space", "space", "tick", "space"}
            << none << AllDrawn << 3
            << QStringList{"winners:1", "status:一等奖 已抽1名 / 共 "
                                        "1名。全部奖项已抽取完毕，请按空格键显示抽奖结果"}
            << QStringList{"ask:"};
        // The ninth Space asks; answering No keeps the state AllDrawn and the results unshown.
        QTest::newRow("all drawn, space, answer No: winners stay")
            << "two" << QStringList{"space", "space", "tick",  "space", "space",
                                    "space", "tick",  "space", "space"}
            << QList<bool>{false} << AllDrawn << 3
            << QStringList{"winners:1", "ask:已经抽奖完毕，是否显示所有抽奖结果？"}
            << QStringList{"results"};
        // Answering Yes shows the results and plays their cue.
        QTest::newRow("all drawn, space, answer Yes: results with their cue")
            << "two" << QStringList{"space", "space", "tick",  "space", "space",
                                    "space", "tick",  "space", "space"}
            << QList<bool>{true} << Results << 3
            << QStringList{"ask:已经抽奖完毕，是否显示所有抽奖结果？", "results", "cue:Results"}
            << QStringList{};
        // A Space over the results asks a shorter question; the second reply, No, leaves the
        // results up.
        QTest::newRow("results, space: asks to show them again")
            << "two" << QStringList{"space", "space", "tick",  "space", "space",
                                    "space", "tick",  "space", "space", "space"}
            << QList<bool>{true, false} << Results << 3
            << QStringList{"results", "ask:已经抽奖完毕，是否显示抽奖结果？"} << QStringList{};
        // Return stops the results cue, leaves the results and plays the stopped cue; the next
        // Space asks the all-drawn question again.
        QTest::newRow("results, return, space: back to the draw")
            << "two" << QStringList{"space", "space", "tick",  "space",  "space", "space",
                                    "tick",  "space", "space", "return", "space"}
            << QList<bool>{true, false} << AllDrawn << 3
            << QStringList{"results", "cue-stop", "results-left", "cue:Stopped",
                           "ask:已经抽奖完毕，是否显示所有抽奖结果？"}
            << QStringList{};
        // Right after Return the state is BackFromResults and the titles come back on.
        QTest::newRow("results, return: state says back from results")
            << "two" << QStringList{"space", "space", "tick",  "space", "space",
                                    "space", "tick",  "space", "space", "return"}
            << QList<bool>{true} << Back << 3 << QStringList{"results-left", "titles:1"}
            << QStringList{};
        // Return is ignored while a round rolls: the cue keeps going and no results view is left.
        QTest::newRow("return while rolling does nothing")
            << "two" << QStringList{"space", "space", "return"} << none << Rolling << 0
            << QStringList{"cue:Rolling"} << QStringList{"results-left", "cue-stop"};
        // Restart: a destructive question, default No.
        QTest::newRow("restart answered No keeps every winner")
            << "two" << QStringList{"space", "space", "tick", "space", "restart"} << none << Ready
            << 2 << QStringList{"ask!:执行此操作将清除所有中奖记录，且不能恢复！是否继续执行？"}
            << QStringList{"info:"};
        // Yes clears all winners to 0, shows the prompt and info, and selects 三等奖 afresh.
        QTest::newRow("restart answered Yes clears and selects afresh")
            << "two" << QStringList{"space", "space", "tick", "space", "restart"}
            << QList<bool>{true} << Ready << 0
            << QStringList{"ask!:", "prompt", "info:已经清空全部中奖记录，请重新抽奖！", ready3}
            << QStringList{};
        // Clearing is an update of tb_Name, so the trigger aborts it: the two winners stay and
        // neither the info nor a fresh prompt appears.
        QTest::newRow("restart that fails says so and keeps the screen")
            << "two" << QStringList{"space", "space", "tick", "space", "fail", "restart"}
            << QList<bool>{true} << Ready << 2
            << QStringList{"winners:2", "ask!:",
                           "error:"
                           "未能清空中奖记录，中奖记录没有任何改变。请关闭占用数据文件的程序后重试"
                           "。"}
            << QStringList{"info:", "prompt"};
        // The first Yes shows the results; the second confirms the restart asked from them.
        QTest::newRow("restart from the results view")
            << "two" << QStringList{"space", "space", "tick",  "space", "space",
                                    "space", "tick",  "space", "space", "restart"}
            << QList<bool>{true, true} << Ready << 0
            << QStringList{"results", "results-left", "info:", ready3} << QStringList{};
        // Winners cleared elsewhere leave the screen.
        QTest::newRow("winners cleared elsewhere leave the screen")
            << "two" << QStringList{"space", "space", "tick", "space", "cleared"} << none << Ready
            << 0 << QStringList{"winners:2", "prompt", ready3} << QStringList{};
        // Clearing during a roll does not end the round: the next Space still records both picks
        // and no prompt appears.
        QTest::newRow("cleared while rolling: the round goes on")
            << "two" << QStringList{"space", "space", "tick", "cleared", "space"} << none << Ready
            << 2 << QStringList{"winners:2"} << QStringList{"prompt"};
        // While results are shown the clear only updates them; the state stays ResultsShown with
        // no winner left.
        QTest::newRow("cleared during the results: they are updated")
            << "two" << QStringList{"space", "space", "tick",  "space", "space",
                                    "space", "tick",  "space", "space", "cleared"}
            << QList<bool>{true} << Results << 0 << QStringList{"results", "results-updated"}
            << QStringList{};
        // While a list window stores names, the draw takes no key.
        QTest::newRow("busy list: space does nothing")
            << "two" << QStringList{"busy", "space", "space"} << none << Idle << 0 << QStringList{}
            << QStringList{"status:"};
        // After the list goes idle, the same Space selects the prize again.
        QTest::newRow("busy list ended: space works again")
            << "two" << QStringList{"busy", "space", "idle", "space"} << none << Ready << 0
            << QStringList{ready3} << QStringList{};
    }

    // Builds a fresh environment, queues the row's replies, replays its actions, then checks the
    // state, the stored winner count and the log.
    void flow() {
        QFETCH(QString, setup);
        QFETCH(QStringList, actions);
        QFETCH(QList<bool>, answers);
        QFETCH(int, state);
        QFETCH(int, winners);
        QFETCH(QStringList, seen);
        QFETCH(QStringList, unseen);

        TestEnv env;
        prepare(env, setup);
        RecordingView view;
        for (bool a : answers)
            view.answers.push_back(a);
        DrawController draw(testStore(), view);
        for (const QString& a : actions)
            act(env, draw, a);

        QCOMPARE(int(draw.state()), state);
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID is not null").toInt(),
                 winners);
        // Each seen prefix is searched from the entry after the previous match, so the order is
        // enforced while other entries may lie between.
        qsizetype from = 0;
        for (const QString& s : seen) {
            qsizetype at = -1;
            for (qsizetype i = from; i < view.log.size(); ++i)
                if (view.log[i].startsWith(s)) {
                    at = i;
                    break;
                }
            if (at < 0)
                QFAIL(qPrintable("not seen in order: " + s + "\nlog:\n" + view.log.join('\n')));
            from = at + 1;
        }
        // Every entry of the whole log is checked against each unseen prefix.
        for (const QString& s : unseen)
            for (const QString& entry : view.log)
                if (entry.startsWith(s))
                    QFAIL(qPrintable("seen: " + entry + "\nlog:\n" + view.log.join('\n')));
        // A reply left in the queue means an expected question was never asked.
        QVERIFY2(view.answers.empty(), "a scripted answer was not asked for");
    }

    // A Space taken while a tick picks the names to show (the tick keeps the
    // screen alive) stops the round when the tick is done: it is not lost.
    // One taken while the pool loads starts nothing more.
    void aSpaceDuringATickStopsTheRound() {
        TestEnv env;
        prepare(env, QStringLiteral("two"));
        RecordingView view;
        DrawController draw(testStore(), view);
        // The first step only selects the prize.
        draw.step(); // selects 三等奖
        int presses = 0;
        view.onKeepAlive = [&] {
            // Only the first keepAlive call presses Space; later calls in this test just count.
            if (presses++ == 0)
                draw.step(); // while the pool loads: not taken
        };
        // Starting loads the pool; the Space pressed meanwhile must be dropped, so the round keeps
        // rolling.
        draw.step(); // starts
        QVERIFY(presses > 0);
        QCOMPARE(draw.state(), DrawState::Rolling);
        // The first tick only counts keepAlive calls, as presses is still above zero, so the round
        // goes on.
        draw.tick();
        QCOMPARE(draw.state(), DrawState::Rolling);
        presses = 0;
        // With presses reset, this tick's first keepAlive presses Space; the stop runs after the
        // tick, recording two winners with one stopped cue.
        draw.tick(); // the Space comes while it picks
        view.onKeepAlive = nullptr;
        QVERIFY(presses > 0);
        QCOMPARE(draw.state(), DrawState::Ready);
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID is not null"), "2");
        QCOMPARE(view.log.count(QStringLiteral("cue:Stopped")), 1);
    }

    // A present PrizeSort keeps its meaning; an empty one walks from the top.
    void prizeOrderKey_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("first");
        // Without a file or the key the draw starts from the last prize, 三等奖.
        QTest::newRow("no file") << QString() << "三等奖";
        QTest::newRow("no key") << "[Main]\nNotAllowRepeat=1\n"
                                << "三等奖";
        // asc starts from the top, 一等奖; DESC in capitals still gives 三等奖, and an empty value gives
        // 一等奖.
        QTest::newRow("asc") << "[Main]\nPrizeSort=asc\n"
                             << "一等奖";
        QTest::newRow("DESC") << "[Main]\nPrizeSort=DESC\n"
                              << "三等奖";
        QTest::newRow("empty value") << "[Main]\nPrizeSort=\n"
                                     << "一等奖";
    }
    void prizeOrderKey() {
        QFETCH(QString, config);
        QFETCH(QString, first);
        TestEnv env;
        prepare(env, "two");
        // A null string means no file is written at all, unlike an empty one.
        if (!config.isNull())
            env.writeConfig(config);
        RecordingView view;
        DrawController draw(testStore(), view);
        draw.step();
        QVERIFY2(view.status.startsWith("准备抽取 " + first), qPrintable(view.status));
    }

    // The prize window's options reach the very next selection and round.
    void optionsReachTheNextRound() {
        TestEnv env;
        // Both names win in the first round.
        env.addPrize(QStringLiteral("一等奖"), 4, 2, 1);
        env.addNames({"甲", "乙"});
        env.writeConfig("[Main]\nHidePrizeNameAndPic=0\nNotAllowRepeat=1\n");
        RecordingView view;
        DrawController draw(testStore(), view);
        draw.step();
        draw.step();
        QVERIFY(view.log.contains("prize:一等奖"));
        draw.tick();
        draw.step(); // both names won; the next round would find nobody left

        // Repeats allowed and the prize hidden, changed without any reload.
        env.writeConfig("[Main]\nHidePrizeNameAndPic=1\nNotAllowRepeat=0\n");
        // Cleared so the checks below see only the second round.
        view.log.clear();
        // With repeats now allowed the second round finds names and can roll.
        draw.step(); // the next round comes on
        draw.step();
        QCOMPARE(draw.state(), DrawState::Rolling);
        // The prize is hidden, so the view is passed no prize and logs "prize:-".
        QVERIFY2(view.log.contains("prize:-"), qPrintable(view.log.join('\n')));
        QVERIFY(!view.log.contains("prize:一等奖"));
    }

    // The step key counts when released, once per physical press, however
    // the repeats of a held key arrive.
    void heldSpaceIsOnePress_data() {
        // Each event is a letter, an @ and a time in ms, such as "p@1000".
        QTest::addColumn<QString>("events"); // p/P = press (P flagged as repeat), r/R = release
        QTest::addColumn<int>("steps");
        // times in ms after the "@"
        QTest::newRow("one tap") << "p@1000 r@1100" << 1;
        QTest::newRow("press without release") << "p@1000" << 0;
        QTest::newRow("flagged repeats while held") << "p@1000 P@1500 P@1530 P@1560 r@2000" << 1;
        // Some repeats arrive as release+press pairs at the same moment, unflagged.
        QTest::newRow("unflagged repeat pairs while held, 3 s")
            << "p@1000 r@1500 p@1500 r@1530 p@1531 r@1560 p@1560 r@4000" << 1;
        QTest::newRow("unflagged repeat pairs, 0.5 s") << "p@1000 r@1470 p@1471 r@1500" << 1;
        QTest::newRow("two deliberate presses") << "p@1000 r@1100 p@1600 r@1700" << 2;
        QTest::newRow("presses closer than a hand makes") << "p@1000 r@1040 p@1080 r@1120" << 1;
        QTest::newRow("three presses") << "p@1000 r@1100 p@1400 r@1500 p@1800 r@1900" << 3;
        QTest::newRow("no times known: each pair counts") << "p@0 r@0 p@0 r@0" << 2;
        QTest::newRow("stray release") << "r@900 p@1000 r@1100" << 1;
    }
    void heldSpaceIsOnePress() {
        QFETCH(QString, events);
        QFETCH(int, steps);
        TestEnv env;
        env.addPrize(QStringLiteral("一等奖"), 10, 1, 1);
        env.addNames({"甲", "乙", "丙", "丁", "戊", "己", "庚", "辛", "壬", "癸"});
        RecordingView view;
        DrawController draw(testStore(), view);
        for (const QString& e : events.split(' ')) {
            // mid(2) skips the letter and the @; an unreadable time becomes 0.
            const quint64 t = e.mid(2).toULongLong();
            const QChar kind = e.at(0);
            // p and P are presses, P with the repeat flag; r and R are releases, R with the flag.
            if (kind.toLower() == 'p')
                draw.stepKeyPressed(kind == 'P', t);
            else
                draw.stepKeyReleased(kind == 'R', t);
            // A tick after every event lets a step that follows a release take effect before the
            // next event.
            draw.tick();
        }
        // Idle → Ready → Rolling → recorded (Ready again, one winner).
        static const DrawState after[] = {DrawState::Idle, DrawState::Ready, DrawState::Rolling,
                                          DrawState::Ready};
        QCOMPARE(draw.state(), after[steps]);
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID is not null").toInt(),
                 steps == 3 ? 1 : 0);
    }

    // The stop names the true reason a pick was not recorded.
    void stopNamesWhyPicksWereNotRecorded() {
        TestEnv env;
        // Two places and two names, so both names are picked in the one round.
        env.addPrize(QStringLiteral("一等奖"), 2, 2, 1);
        env.addNames({"甲", "乙"});
        RecordingView view;
        DrawController draw(testStore(), view);
        draw.step();
        draw.step();
        draw.tick();
        QCOMPARE(view.picks.size(), 2);
        // The marks are stripped so the name matches the stored Title.
        const QString renamed = plain(view.picks.first());
        // Renamed from outside while the round rolls, so that pick no longer matches a stored
        // name.
        OtherProgram(env).exec("update tb_Name set Title = '改名' where Title = '" + renamed + "'");
        // The stop records only the unchanged pick, one winner.
        draw.step();
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID is not null").toInt(), 1);
        QVERIFY2(view.status.contains("1 名在抽奖期间被改名或删除，未记录：“" + renamed + "”"),
                 qPrintable(view.status));
        // The status must not blame the prize's places for the missing winner.
        QVERIFY(!view.status.contains("没有名额"));
    }
};

QTEST_GUILESS_MAIN(TestDrawController)
#include "test_drawcontroller.moc"
