/*
 * Most cases build a fresh TestEnv database, fill tb_Name and tb_Prize with raw SQL, then read
 * them back through testStore() or drive a DrawSession, comparing stored columns, candidate pools,
 * notices and recorded winners. The helpers share one pattern: options() gives the draw settings,
 * addGrouped and limit write participants and prize limits, and drawAll drives a session through
 * select, start, tick and stop until no prize is ready. The Picker cases check ticket weighting
 * statistically against chi-square bounds, and init reseeds RandomSource before every case so
 * those counts repeat from run to run.
 */
#include "CoreTestSupport.h"

#include "core/draw/DrawOptions.h"
#include "core/draw/DrawSession.h"
#include "core/draw/Picker.h"
#include "core/store/Statements.h"
#include "core/support/RandomSource.h"

#include <QSet>
#include <QTest>
#include <cmath>

// Who may win what: prizes limited to groups or leaving groups out, and
// participants holding several tickets.
class TestEligibility : public QObject {
    Q_OBJECT

    static DrawOptions options(bool noRepeat = true) {
        // Returns a fresh value on each call, so a caller changing its copy never affects the next
        // round's settings.
        DrawOptions o;
        o.order = PrizeOrder::Ascending; // by Sort, the first prize first
        o.noRepeat = noRepeat;
        return o;
    }

    // Participants "<group><n>" in each group ("" for none), `each` per group.
    static void addGrouped(TestEnv& env, const QStringList& groups, int each) {
        // For groups {"A", ""} and each 2, this inserts A1 and A2 with GroupName 'A', then two
        // placeholder-prefixed titles with a null GroupName. Names are spliced into the SQL
        // unescaped, so a group holding a quote must be inserted by hand, as
        // thePoolFollowsTheLimit does.
        for (const QString& g : groups)
            for (int i = 1; i <= each; ++i)
                env.exec(QStringLiteral("insert into tb_Name(Title, GroupName) values('%1%2', %3)")
                             .arg(g.isEmpty() ? QStringLiteral("无") : g)
                             .arg(i)
                             .arg(g.isEmpty() ? QStringLiteral("null") : "'" + g + "'"));
    }

    // Writes both limit columns straight into tb_Prize, bypassing the store, so tests can plant
    // exactly what another client might have stored.
    static void limit(TestEnv& env, const QString& prizeId, const QString& groups,
                      const QString& excluded) {
        auto text = [](const QString& t) {
            // A null QString becomes SQL null and any other text is quoted verbatim, so the caller
            // must already have doubled any quotes in it.
            return t.isNull() ? QStringLiteral("null") : "'" + t + "'";
        };
        // prizeId goes in unquoted; it is the numeric id that addPrize returned.
        env.exec("update tb_Prize set Groups = " + text(groups) +
                 ", ExcludeGroups = " + text(excluded) + " where id = " + prizeId);
    }

    // Every round of every prize, three ticks each; the notices told.
    static QStringList drawAll(DrawSession& s, bool noRepeat = true) {
        QStringList notices;
        // The guard caps the loop at 1000 rounds, so a session that keeps answering Ready cannot
        // hang the test.
        for (int guard = 0; guard < 1000; ++guard) {
            // Any answer but Ready ends the draw. Its notice is still kept, because a skipped
            // prize can be reported on the same call that finds nothing left to draw.
            if (s.selectNextPrize(options(noRepeat)) != DrawSession::Selection::Ready) {
                if (!s.notice().isEmpty())
                    notices << s.notice();
                return notices;
            }
            if (!s.notice().isEmpty())
                notices << s.notice();
            // A refused start, such as PrizeGone, also ends the draw, with whatever notices were
            // gathered so far.
            if (s.startRound({}, options(noRepeat)) != DrawSession::Start::Started)
                return notices;
            for (int i = 0; i < 3; ++i)
                s.tick();
            // qFatal aborts the whole test run, not only this case, when a round's winners cannot
            // be recorded.
            if (s.stopRound().failed())
                qFatal("recording failed");
        }
        return notices;
    }

private Q_SLOTS:
    // Qt Test calls init before every test function, so each case starts from the same random
    // state whatever order the cases run in.
    void init() { RandomSource::seed(20261214); }

    void prizeGroupsAreStoredAndReadBack() {
        TestEnv env;
        PrizeInput in{QStringLiteral("二等奖"), 5, 5, QString(), QString()};
        // The duplicate market name and the name holding a quote test that duplicates are dropped
        // and that the quote is stored as written.
        in.groups = {QStringLiteral("市场部"), QStringLiteral("研'发部"), QStringLiteral("市场部")};
        in.excludedGroups = {QStringLiteral("行政部")};
        QVERIFY(testStore().addPrize(in).ok);
        // Only one prize exists here, so the unfiltered query yields its id.
        const QString id = env.scalar("select id from tb_Prize");
        // One name a line, each once; the names went in as values.
        QCOMPARE(env.scalar("select Groups from tb_Prize"), QStringLiteral("市场部\n研'发部"));
        QCOMPARE(env.scalar("select ExcludeGroups from tb_Prize"), QStringLiteral("行政部"));
        std::optional<Prize> p = testStore().prize(id.toLongLong());
        QVERIFY(p);
        QCOMPARE(p->groups, QStringList({"市场部", "研'发部"}));
        QCOMPARE(p->excludedGroups, QStringList({"行政部"}));
        // The limit text puts the allowed groups after the first label and the excluded ones after
        // the second, each list joined by 、 and the two parts separated by ；.
        QCOMPARE(p->limitText(), QStringLiteral("仅限：市场部、研'发部；不含：行政部"));
        QCOMPARE(testStore().prizes().first().groups, p->groups);

        // Another client's line ends and empty lines.
        env.exec(
            "update tb_Prize set Groups = '研发部' || char(13, 10, 10) || '市场部' where id = " +
            id);
        // char(13, 10, 10) stores CR LF LF between the names, so reading must drop both the CR and
        // the empty line and still yield two groups.
        QCOMPARE(testStore().prize(id.toLongLong())->groups, QStringList({"研发部", "市场部"}));

        in.groups.clear();
        in.excludedGroups.clear();
        // Updating with both lists empty must store null in both columns, not empty text, which
        // the count of 1 below confirms.
        QVERIFY(testStore().updatePrize(id.toLongLong(), in).ok);
        QCOMPARE(env.scalar("select count(*) from tb_Prize where Groups is null and "
                            "ExcludeGroups is null"),
                 QStringLiteral("1"));
        QVERIFY(!testStore().prize(id.toLongLong())->limited());
        QCOMPARE(testStore().prize(id.toLongLong())->limitText(), QString());
    }

    void groupNamesAreThoseOfTheParticipants() {
        TestEnv env;
        // The research group is listed twice, so it gets four members; "" adds two with a null
        // group.
        addGrouped(env, {"研发部", "市场部", "", "研发部"}, 2);
        env.exec("insert into tb_Name(Title, GroupName) values('x', '')");
        // Only non-empty group names come back, each once, so the null group and the empty-text
        // group inserted above are absent.
        QCOMPARE(testStore().groupNames(), QStringList({"市场部", "研发部"}));
    }

    // The pool of a limited prize: the allowed groups' names only, never an
    // excluded group's, whatever the names hold (quotes, SQL).
    void thePoolFollowsTheLimit_data() {
        QTest::addColumn<QString>("groups");
        QTest::addColumn<QString>("excluded");
        QTest::addColumn<QStringList>("expected");
        // With no limit at all, the pool holds every participant, including the null-group ones.
        QTest::newRow("none") << QString() << QString()
                              << QStringList({"A1", "A2", "B1", "B2", "无1", "无2", "C'1", "C'2"});
        // Empty limit texts must behave exactly like nulls rather than matching an empty group.
        QTest::newRow("empty texts")
            << ""
            << "" << QStringList({"A1", "A2", "B1", "B2", "无1", "无2", "C'1", "C'2"});
        QTest::newRow("one group") << "A" << QString() << QStringList({"A1", "A2"});
        QTest::newRow("two groups")
            << "A\nC'" << QString() << QStringList({"A1", "A2", "C'1", "C'2"});
        QTest::newRow("exclusion")
            << QString() << "A\nC'" << QStringList({"B1", "B2", "无1", "无2"});
        // Allowed A and B, minus excluded B, leaves only the A members.
        QTest::newRow("both") << "A\nB"
                              << "B" << QStringList({"A1", "A2"});
        // An unknown group gives an empty pool, and hasCandidates must then be false.
        QTest::newRow("no such group") << "Z" << QString() << QStringList();
        // This row passes only if the whole text is compared as one group name, which no
        // participant has.
        QTest::newRow("injection") << "A') or ('1' = '1" << QString() << QStringList();
    }
    void thePoolFollowsTheLimit() {
        QFETCH(QString, groups);
        QFETCH(QString, excluded);
        QFETCH(QStringList, expected);
        TestEnv env;
        const QString id = env.addPrize("P", 10, 10, 1);
        addGrouped(env, {"A", "B", ""}, 2);
        // Doubled quotes store the titles C'1 and C'2 with the group C', which addGrouped cannot
        // insert.
        env.exec("insert into tb_Name(Title, GroupName) values('C''1', 'C'''), ('C''2', 'C''')");
        // Null data stays SQL null; any other text, even empty, has its quotes doubled so that it
        // survives as a literal.
        limit(env, id, groups.isNull() ? QString() : QString(groups).replace("'", "''"),
              excluded.isNull() ? QString() : QString(excluded).replace("'", "''"));
        const Prize p = *testStore().prize(id.toLongLong());
        QStringList pool = testStore().candidatePool(true, p).titles;
        // Both lists are sorted because the pool's order is not what this case tests.
        pool.sort();
        expected.sort();
        QCOMPARE(pool, expected);
        // hasCandidates must agree with the pool on every row, including the empty ones.
        QCOMPARE(testStore().hasCandidates(true, p), !expected.isEmpty());
    }

    // A limited prize, drawn to the end, never has a winner outside its
    // groups; the draw then goes on to the next prize with everybody left.
    void aLimitedPrizeNeverDrawsOutsideItsGroups() {
        TestEnv env;
        // Six winners in rounds of four take two rounds. The fourth argument is the Sort position,
        // so the prizes are drawn in the order they are created here.
        const QString market = env.addPrize("市场奖", 6, 4, 1);
        const QString notSales = env.addPrize("非销售奖", 6, 3, 2);
        const QString all = env.addPrize("普通奖", 3, 3, 3);
        // Eight per group: the market prize fills its six from its own group, and the second prize
        // draws from the non-sales members who have not yet won.
        addGrouped(env, {"市场部", "研发部", "销售部", ""}, 8);
        limit(env, market, "市场部", QString());
        limit(env, notSales, QString(), "销售部");
        DrawSession s(testStore());
        // An empty list of notices means no prize was passed over for lack of candidates.
        QVERIFY(drawAll(s).isEmpty());
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID = " + market), "6");
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID = " + market +
                            " and GroupName is not '市场部'"),
                 "0");
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID = " + notSales), "6");
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID = " + notSales +
                            " and GroupName is '销售部'"),
                 "0");
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID = " + all), "3");
    }

    // A quota per department is one prize per group sharing a title: the
    // results stand under one heading with the groups; other prizes as before.
    void aQuotaPerDepartmentIsOneHeadingInTheResults() {
        TestEnv env;
        // The two prizes share a title but are limited to different groups, giving 2 + 1 = 3
        // winners under one heading.
        const QString market = env.addPrize("二等奖", 2, 2, 1);
        const QString research = env.addPrize("二等奖", 1, 1, 2);
        env.addPrize("三等奖", 1, 1, 3);
        addGrouped(env, {"市场部", "研发部"}, 3);
        limit(env, market, "市场部", QString());
        limit(env, research, "研发部", QString());
        DrawSession s(testStore());
        QVERIFY(drawAll(s).isEmpty());
        const QStringList marketWon =
            env.column("select Title from tb_Name where PrizeID = " + market + " order by id");
        const QStringList researchWon =
            env.column("select Title from tb_Name where PrizeID = " + research + " order by id");
        QString text = s.resultsText("T");
        // U+2066 to U+2069 are the Unicode isolate marks; resultsText puts them around text, and
        // removing them lets the lines be compared as plain strings.
        for (const QChar mark : {QChar(0x2066), QChar(0x2067), QChar(0x2068), QChar(0x2069)})
            text.remove(mark);
        const QStringList lines = text.split('\r');
        const qsizetype at = lines.indexOf("二等奖（市场部 2名、研发部 1名）");
        // The heading must exist and must not be the first line; the text is printed on failure.
        QVERIFY2(at > 0, qPrintable(text));
        QCOMPARE(lines.count("二等奖（市场部 2名、研发部 1名）"), 1);
        // The three lines after the heading hold both prizes' winners, merged and in any order.
        QCOMPARE(QSet<QString>(lines.begin() + at + 1, lines.begin() + at + 4),
                 QSet<QString>(marketWon.begin(), marketWon.end()) +
                     QSet<QString>(researchWon.begin(), researchWon.end()));
        // The merged block ends with a blank line, followed by the third prize's heading with its
        // own count.
        QCOMPARE(lines.value(at + 4), QString());
        QCOMPARE(lines.value(at + 5), QStringLiteral("三等奖（1名）"));
    }

    // The status line names the limit only where there is one.
    void theStatusLineNamesTheLimit() {
        TestEnv env;
        const QString a = env.addPrize("二等奖", 5, 5, 1);
        const QString b = env.addPrize("三等奖", 1, 1, 2);
        addGrouped(env, {"市场部", "研发部"}, 5);
        limit(env, a, "市场部\n研发部", QString());
        DrawSession s(testStore());
        // The first selection takes the prize with Sort 1, whose status line ends with its limit.
        QCOMPARE(s.selectNextPrize(options()), DrawSession::Selection::Ready);
        QCOMPARE(s.statusLine(),
                 QStringLiteral("准备抽取 二等奖，本轮抽取 5 名（第1轮 / 总1轮，已抽0名 / "
                                "共 5名） 仅限：市场部、研发部"));
        // Moving b to Sort 0 puts it first in ascending order, so the next selection yields b even
        // though a was never drawn; an unlimited prize's line has no suffix.
        env.exec("update tb_Prize set Sort = 0 where id = " + b);
        QCOMPARE(s.selectNextPrize(options()), DrawSession::Selection::Ready);
        QCOMPARE(
            s.statusLine(),
            QStringLiteral("准备抽取 三等奖，本轮抽取 1 名（第1轮 / 总1轮，已抽0名 / 共 1名）"));
    }

    // A prize whose groups have nobody left to win is named once and passed
    // over, as a prize with unusable figures is; it is drawn again once
    // somebody of its groups may win.
    void aPrizeWithNobodyEligibleIsNamedOnceAndSkipped_data() {
        QTest::addColumn<bool>("noRepeat");
        QTest::newRow("no repeat") << true;
        QTest::newRow("repeat") << false;
    }
    void aPrizeWithNobodyEligibleIsNamedOnceAndSkipped() {
        QFETCH(bool, noRepeat);
        TestEnv env;
        const QString limited = env.addPrize("研发奖", 3, 3, 1);
        // The next prize has two winners in rounds of one, so it can be selected again after the
        // skip.
        const QString next = env.addPrize("普通奖", 2, 1, 2);
        addGrouped(env, {"市场部"}, 4);
        // The only research member already holds the next prize, so without repeats the limited
        // prize has nobody eligible.
        env.exec("insert into tb_Name(Title, GroupName, PrizeID) values('研发已中', '研发部', " +
                 next + ")");
        limit(env, limited, "研发部", QString());
        DrawSession s(testStore());
        QCOMPARE(s.selectNextPrize(options(noRepeat)), DrawSession::Selection::Ready);
        if (noRepeat) {
            // Selection passes over the limited prize itself and lands on the next one, naming the
            // skipped prize with its limit.
            QCOMPARE(s.prize().id, next.toLongLong());
            QCOMPARE(s.notice(), QStringLiteral("奖项“研发奖”（仅限：研发部）"
                                                "已没有可以中奖的人员，已跳过该奖项。"));
            QCOMPARE(s.selectNextPrize(options(noRepeat)), DrawSession::Selection::Ready);
            QCOMPARE(s.notice(), QString()); // told once
            // Somebody of the group joins: the prize is drawn again.
            env.exec("insert into tb_Name(Title, GroupName) values('研发新人', '研发部')");
            // The newcomer makes the limited prize eligible again, and its Sort of 1 puts it
            // first.
            QCOMPARE(s.selectNextPrize(options(noRepeat)), DrawSession::Selection::Ready);
            QCOMPARE(s.prize().id, limited.toLongLong());
            QCOMPARE(s.startRound({}, options(noRepeat)), DrawSession::Start::Started);
            // The round's candidates are the eligible pool, here only the newcomer.
            QCOMPARE(s.candidates(), QStringList({"研发新人"}));
        } else {
            // A winner may win again: the prize has somebody.
            QCOMPARE(s.prize().id, limited.toLongLong());
            QCOMPARE(s.notice(), QString());
        }
    }

    // The last candidate of the groups leaves between the selection and the
    // round: no round, and the next selection passes over the prize.
    void aLimitedPrizeLosingItsLastCandidateIsPassedOver() {
        TestEnv env;
        const QString limited = env.addPrize("研发奖", 1, 1, 1);
        const QString next = env.addPrize("普通奖", 1, 1, 2);
        addGrouped(env, {"研发部", "市场部"}, 1);
        limit(env, limited, "研发部", QString());
        DrawSession s(testStore());
        QCOMPARE(s.selectNextPrize(options()), DrawSession::Selection::Ready);
        QCOMPARE(s.prize().id, limited.toLongLong());
        // The group's only member is removed after selection but before the round starts.
        env.exec("delete from tb_Name where GroupName = '研发部'");
        // The round is refused and the session goes back to Idle instead of drawing from an empty
        // pool.
        QCOMPARE(s.startRound({}, options()), DrawSession::Start::PrizeGone);
        QCOMPARE(s.state(), DrawState::Idle);
        QCOMPARE(s.selectNextPrize(options()), DrawSession::Selection::Ready);
        QCOMPARE(s.prize().id, next.toLongLong());
        // The following selection passes over the prize and names it in the notice.
        QVERIFY(s.notice().contains(QStringLiteral("研发奖")));
    }

    void everyLimitedPrizeWithoutCandidatesLeavesTheDrawComplete() {
        TestEnv env;
        const QString a = env.addPrize("A", 2, 2, 1);
        addGrouped(env, {"市场部"}, 3);
        // Excluding the only group leaves nobody for the only prize, so selection reports AllDrawn
        // and still carries the skip notice.
        limit(env, a, QString(), "市场部");
        DrawSession s(testStore());
        QCOMPARE(s.selectNextPrize(options()), DrawSession::Selection::AllDrawn);
        QVERIFY(s.notice().contains(QStringLiteral("不含：市场部")));
    }

    // The tickets come with the pool; a count of 1 everywhere keeps none.
    void thePoolCarriesTheTickets() {
        TestEnv env;
        env.addPrize("P", 1, 1, 1);
        env.addNames({"a", "b", "c"});
        const Prize p = testStore().prizes().first();
        // With no ticket counts set, the ticket list is empty.
        CandidatePool pool = testStore().candidatePool(true, p);
        QVERIFY(pool.tickets.empty());
        env.exec("update tb_Name set Tickets = 1");
        QVERIFY(testStore().candidatePool(true, p).tickets.empty());
        env.exec("update tb_Name set Tickets = 5 where Title = 'b'");
        pool = testStore().candidatePool(true, p);
        // Once one count differs from 1, every title gets an entry, aligned by index with titles.
        QCOMPARE(pool.tickets.size(), size_t(3));
        for (qsizetype i = 0; i < pool.titles.size(); ++i)
            QCOMPARE(pool.tickets[size_t(i)], pool.titles[i] == "b" ? 5 : 1);
        // Five lies within the valid range, so nothing is reported as unusable.
        QCOMPARE(pool.unusableTicketCount, qint64(0));
    }

    // A count another client stored that is no whole number from 1 to 1000
    // counts as 1, and is named once.
    void unusableTicketsCountAsOneAndAreNamedOnce_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << "0"
                              << "0";
        QTest::newRow("too many") << "1001"
                                  << "1001";
        QTest::newRow("negative") << "-3"
                                  << "-3";
        QTest::newRow("fraction") << "2.5"
                                  << "2.5";
        // The stored SQL literal is quoted text, while the notice shows it without the quotes.
        QTest::newRow("text") << "'many'"
                              << "many";
    }
    void unusableTicketsCountAsOneAndAreNamedOnce() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        TestEnv env;
        env.addPrize("P", 3, 1, 1);
        env.addNames({"a", "b"});
        env.exec("update tb_Name set Tickets = " + stored + " where Title = 'a'");
        // b's valid count of 3 keeps the ticket list in use, so a's replacement weight of 1 can be
        // checked.
        env.exec("update tb_Name set Tickets = 3 where Title = 'b'");
        const CandidatePool pool = testStore().candidatePool(true, testStore().prizes().first());
        QCOMPARE(pool.unusableTicketCount, qint64(1));
        QCOMPARE(pool.unusableTickets.first().title, QStringLiteral("a"));
        QCOMPARE(pool.unusableTickets.first().stored, shown);
        QCOMPARE(pool.tickets[size_t(pool.titles.indexOf("a"))], 1);

        DrawSession s(testStore());
        QCOMPARE(s.selectNextPrize(options()), DrawSession::Selection::Ready);
        // The unusable count is reported when the round starts, not when the prize is selected.
        QCOMPARE(s.startRound({}, options()), DrawSession::Start::Started);
        QCOMPARE(s.notice(), QStringLiteral("参与者“a”的抽奖券数“") + shown +
                                 QStringLiteral("”不是 1 到 1000 的整数，按 1 张计算。"));
        s.tick();
        s.stopRound();
        // Three winners in rounds of one leave this prize ready again after the first round.
        QCOMPARE(s.selectNextPrize(options()), DrawSession::Selection::Ready);
        QCOMPARE(s.startRound({}, options()), DrawSession::Start::Started);
        // The second round of the same session repeats no notice.
        QCOMPARE(s.notice(), QString());
    }

    void manyUnusableTicketsAreSummed() {
        TestEnv env;
        env.addPrize("P", 1, 1, 1);
        // The recursive query inserts n1 to n30, each with 0 tickets.
        env.exec("with recursive c(i) as (select 1 union all select i + 1 from c where i < 30) "
                 "insert into tb_Name(Title, Tickets) select 'n' || i, 0 from c");
        DrawSession s(testStore());
        QCOMPARE(s.selectNextPrize(options()), DrawSession::Selection::Ready);
        QCOMPARE(s.startRound({}, options()), DrawSession::Start::Started);
        const QStringList lines = s.notice().split('\r');
        // Thirty unusable names produce kMaxUnusableTickets named lines plus one summary line. The
        // summary counts 10 more, so this holds only while that constant is 20.
        QCOMPARE(lines.size(), CandidatePool::kMaxUnusableTickets + 1);
        QCOMPARE(lines.last(), QStringLiteral("另有 10 名参与者的抽奖券数不是 1 到 1000 的整数，"
                                              "按 1 张计算。"));
    }

    // Each pick of a round is in proportion to the tickets of those not
    // picked yet: over seeded rounds of two from counts 1, 2 and 5 (twice
    // each), every ordered pair comes as often as that predicts.
    void ticketsWeighEveryPick() {
        // Each count appears twice, for a total of 16 tickets.
        const QStringList pool{"a1", "b2", "c5", "d1", "e2", "f5"};
        const std::vector<int> tickets{1, 2, 5, 1, 2, 5};
        const int rounds = 40000;
        const int n = int(pool.size());
        std::vector<int> seen(size_t(n * n), 0);
        Picker picker;
        for (int r = 0; r < rounds; ++r) {
            const QStringList picks = picker.pick(pool, tickets, 2);
            QCOMPARE(picks.size(), 2);
            QVERIFY(picks[0] != picks[1]);
            // seen is an n×n table indexed by first pick × n + second pick, which counts ordered
            // pairs.
            ++seen[size_t(pool.indexOf(picks[0]) * n + pool.indexOf(picks[1]))];
        }
        const double total = 16;
        double chiSquare = 0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                if (i == j) {
                    // The diagonal must stay empty because one holder never fills both picks.
                    QCOMPARE(seen[size_t(i * n + j)], 0);
                    continue;
                }
                // The first pick has probability t_i/16, and the second t_j/(16 − t_i). For
                // example, c5 then f5 gives 5/16 × 5/11 ≈ 0.142, so about 5682 of the 40000
                // rounds.
                const double p = tickets[size_t(i)] / total *
                                 (tickets[size_t(j)] / (total - tickets[size_t(i)]));
                const double expected = p * rounds;
                const double d = seen[size_t(i * n + j)] - expected;
                chiSquare += d * d / expected;
            }
        // 29 degrees of freedom: 58.3 is exceeded by chance once in a thousand.
        QVERIFY2(chiSquare < 58.3, qPrintable(QString::number(chiSquare)));
    }

    // Single picks: a holder of k tickets wins k times as often.
    void ticketsWeighSinglePicks() {
        QStringList pool;
        std::vector<int> tickets;
        for (int i = 0; i < 30; ++i) {
            pool << "p" + QString::number(i);
            // i % 3 cycles through 1, 2 and 5 tickets, ten holders each, for 80 tickets in all.
            tickets.push_back(i % 3 == 0 ? 1 : i % 3 == 1 ? 2 : 5);
        }
        const int rounds = 48000;
        std::vector<int> wins(size_t(pool.size()), 0);
        Picker picker;
        for (int r = 0; r < rounds; ++r)
            ++wins[size_t(pool.indexOf(picker.pick(pool, tickets, 1).first()))];
        const double total = 10 * (1 + 2 + 5);
        double chiSquare = 0;
        for (size_t i = 0; i < wins.size(); ++i) {
            // A five-ticket holder, for example, expects 48000 × 5 / 80 = 3000 wins; the 30 cells
            // give 29 degrees of freedom.
            const double expected = rounds * tickets[i] / total;
            chiSquare += (wins[i] - expected) * (wins[i] - expected) / expected;
        }
        // 29 degrees of freedom.
        QVERIFY2(chiSquare < 58.3, qPrintable(QString::number(chiSquare)));
    }

    // A round as large as the pool takes everybody once, however the tickets
    // lean; a pool repeating a text never yields it twice.
    void aWholePoolIsPickedOnceEach() {
        QStringList pool;
        std::vector<int> tickets;
        for (int i = 0; i < 50; ++i) {
            pool << "p" + QString::number(i);
            // p0 holds 1 ticket against 1000 for everyone else, yet a round the size of the pool
            // must still take it.
            tickets.push_back(i == 0 ? 1 : 1000);
        }
        Picker picker;
        QStringList picks = picker.pick(pool, tickets, 50);
        QCOMPARE(QSet<QString>(picks.begin(), picks.end()).size(), 50);
        pool = {"x", "x", "y"};
        // Three picks are asked from a pool repeating x, yet only two distinct titles come back.
        picks = picker.pick(pool, {3, 4, 1}, 3);
        picks.sort();
        QCOMPARE(picks, QStringList({"x", "y"}));
    }

    // With the tickets of a pool, the draw records winners as before and
    // never twice in a round.
    void aDrawWithTicketsRecordsEachWinnerOnce() {
        TestEnv env;
        const QString id = env.addPrize("P", 12, 4, 1);
        // Ticket counts run from 1 to 5 (1 + i % 5), all valid, so no notice interferes with the
        // draw.
        env.exec("with recursive c(i) as (select 1 union all select i + 1 from c where i < 20) "
                 "insert into tb_Name(Title, Tickets) select 'n' || i, 1 + i % 5 from c");
        DrawSession s(testStore());
        // Twelve winners in rounds of four take three rounds.
        drawAll(s);
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID = " + id), "12");
        // The draw log must hold exactly one winning event per recorded winner.
        QCOMPARE(env.scalar("select count(*) from tb_DrawLog where Event = '中奖'"), "12");
    }
};

// The test runs on a QCoreApplication without a GUI; the moc include supplies the Q_OBJECT code
// for a class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestEligibility)
#include "test_eligibility.moc"
