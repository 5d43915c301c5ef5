/*
 * Tests the store layer against a database file prepared by TestEnv, checking both the exact SQL
 * text each operation sends, as captured through the statement observer, and what those statements
 * leave in the tables. Clearings, rounds and voids must run inside one BEGIN IMMEDIATE transaction
 * that is undone whole when any step fails, even when the process is killed midway. Further tests
 * cover the draw log written with each change, reading large candidate pools in pieces, and files
 * made by another client that lack the log table, the void mark or the group and ticket columns.
 * The rule for reading stored ticket counts is tested as well.
 */
#include "CoreTestSupport.h"

#include "core/names/NameBatchWriter.h"
#include "core/names/Tickets.h"
#include "core/store/Connection.h"
#include "core/store/Schema.h"
#include "core/store/Statements.h"
#include "core/store/Store.h"
#include "core/support/AppError.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <csignal>
#include <functional>
#include <limits>
#include <memory>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

// Registers the callable types so data rows can carry an operation; each test function runs it
// inside its own fresh TestEnv.
Q_DECLARE_METATYPE(std::function<bool()>)
Q_DECLARE_METATYPE(std::function<bool(qint64)>)

namespace {

// Every statement sent while alive.
struct Statements {
    // Every SQL text passed to the observer, in the order it was seen.
    QStringList sent;
    // Capture begins at construction, so statements sent earlier, such as TestEnv setup, are not
    // in the list.
    Statements() {
        setStatementObserver([this](const QString& sql) { sent << sql; });
    }
    // Resetting the observer keeps the lambda, which holds this, from being called after the
    // object is gone.
    ~Statements() { setStatementObserver(nullptr); }
};

} // namespace

// Each test builds its own TestEnv and reaches the store through testStore(); direct SQL through
// env sets up or inspects rows outside the store.
class TestStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row pairs one store call with the single statement it must send, compared character for
    // character, including the spaces and CRLF line ends.
    void statementsAreExact_data() {
        QTest::addColumn<std::function<bool()>>("operation");
        QTest::addColumn<QString>("statement");
        // The quote in the name is doubled inside the SQL string literal, so it's becomes 'it''s'.
        QTest::newRow("AddName") << std::function<bool()>([] {
            return testStore().addName("it's").ok;
        }) << " insert into tb_Name(Title) \r\n values('it''s')\r\n";
        QTest::newRow("UpdateName")
            << std::function<bool()>([] { return testStore().updateName(7, "Tom").ok; })
            << " update tb_Name set \r\n Title ='Tom'\r\n where id =7\r\n";
        QTest::newRow("DeleteName")
            << std::function<bool()>([] { return testStore().deleteName(7).ok; })
            << " delete from tb_Name \r\n where id =7\r\n";
        QTest::newRow("DeleteAllNames")
            << std::function<bool()>([] { return testStore().deleteAllNames().ok; })
            << " delete from tb_Name \r\n";
        // The lookup lowercases the stored Title with Lower and the argument in the text, so TOM's
        // Ä becomes 'tom''s Ä'; the Ä stays as it is. The table is empty, so the negated result is
        // true.
        QTest::newRow("NameExists") << std::function<bool()>([] {
            return !testStore().nameExists(QStringLiteral("TOM's Ä"));
        }) << " select Title\r\n from tb_Name\r\n where Lower(Title) = 'tom''s Ä'\r\n";
    }
    // Statements is created after TestEnv, so only the operation's own statement is recorded.
    void statementsAreExact() {
        QFETCH(std::function<bool()>, operation);
        QFETCH(QString, statement);
        TestEnv env;
        Statements s;
        QVERIFY(operation());
        QCOMPARE(s.sent, QStringList({statement}));
    }

    // The clearings keep their statements exactly, inside one transaction
    // with their log row (first, while the prize still has its name) and the
    // end of the voids they concern and of the replacements those voids are due.
    void clearingsRunInOneTransaction_data() {
        // The expected list starts at BEGIN IMMEDIATE and ends at COMMIT, with every statement of
        // the clearing between them in order.
        QTest::addColumn<std::function<bool()>>("operation");
        QTest::addColumn<QStringList>("statements");
        // Builds the log insert. For prize "12", the middle becomes 12, (select Title from
        // tb_Prize where id = 12); an empty prize gives null, null instead. Round and Title are
        // null for every clearing.
        auto log = [](const QString& event, const QString& prize) {
            return " insert into tb_DrawLog(LogTime, Event, PrizeID, PrizeName, Round, Title) \r\n"
                   " values(strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'), '" +
                   event + "', " +
                   (prize.isEmpty()
                        ? "null, null"
                        : prize + ", (select Title from tb_Prize where id = " + prize + ")") +
                   ", null, null) \r\n";
        };
        // Has no where clause, so it also resets PrizeID values that hold empty text.
        const QString clearAll = " update tb_Name \r\n set PrizeID = null \r\n";
        // The unfiltered end of all voids and all replacements, shared by the three clearings of
        // everything.
        const QString endVoids =
            " update tb_Name \r\n set VoidPrizeID = null \r\n where VoidPrizeID is not null \r\n";
        const QString endReplacements = " update tb_Prize \r\n set Replacements = null \r\n where "
                                        "Replacements is not null \r\n";
        // Deleting one prize limits each update to id 12: its winners, its voids and its
        // replacements. The log row comes before the delete because its subquery reads the prize's
        // title.
        QTest::newRow("delete a prize")
            << std::function<bool()>([] { return testStore().deletePrizeAndWinners(12).ok; })
            << QStringList{
                   "BEGIN IMMEDIATE",
                   log("删除奖项", "12"),
                   " delete from tb_Prize \r\n where id =12\r\n",
                   " update tb_Name \r\n set PrizeID = null \r\n where PrizeID =12\r\n",
                   " update tb_Name \r\n set VoidPrizeID = null \r\n where VoidPrizeID =12\r\n",
                   " update tb_Prize \r\n set Replacements = null \r\n where id =12\r\n",
                   "COMMIT"};
        QTest::newRow("delete everything")
            << std::function<bool()>([] { return testStore().deleteAllPrizesAndWinners().ok; })
            << QStringList{"BEGIN IMMEDIATE",
                           log("清空全部奖项和中奖记录", ""),
                           " delete from tb_Prize \r\n",
                           clearAll,
                           endVoids,
                           endReplacements,
                           "COMMIT"};
        QTest::newRow("clear winners") << std::function<bool()>([] {
            return testStore().clearAllWinners(WinnersClearing::ClearWinners).ok;
        }) << QStringList{"BEGIN IMMEDIATE", log("清空中奖记录", ""), clearAll,
                          endVoids,          endReplacements,         "COMMIT"};
        QTest::newRow("restart") << std::function<bool()>([] {
            return testStore().clearAllWinners(WinnersClearing::Restart).ok;
        }) << QStringList{"BEGIN IMMEDIATE", log("重新开始抽奖", ""), clearAll,
                          endVoids,          endReplacements,         "COMMIT"};
    }
    void clearingsRunInOneTransaction() {
        QFETCH(std::function<bool()>, operation);
        QFETCH(QStringList, statements);
        TestEnv env;
        // Called before Statements, so its own statements go unrecorded; it makes sure the log
        // table and the void mark exist, which the expected log row and the VoidPrizeID update
        // need.
        databaseExtras(kDatabaseFile);
        Statements s;
        QVERIFY(operation());
        // What the store reads first (is a verifiable draw open?) is no part of the clearing.
        QCOMPARE(s.sent.mid(s.sent.indexOf("BEGIN IMMEDIATE")), statements);
        // Exactly one log row remains, so the transaction committed with its log entry.
        QCOMPARE(env.scalar("select count(*) from tb_DrawLog"), QStringLiteral("1"));
    }

    void aClearingThatFailsChangesNothingAndLogsNothing() {
        TestEnv env;
        const QString a = env.addPrize(QStringLiteral("A"), 1, 1, 1);
        env.addNames({"n1", "n2"});
        // n1 holds prize a and n2 a void of a, so both the PrizeID update and the VoidPrizeID
        // update have a row to change.
        env.exec("update tb_Name set PrizeID = " + a + " where Title = 'n1'");
        env.exec("update tb_Name set VoidPrizeID = " + a + " where Title = 'n2'");
        // The last statement of the clearing fails: the earlier ones are undone.
        env.exec("create trigger refuse before update of VoidPrizeID on tb_Name "
                 "begin select raise(abort, 'refused'); end");
        const StatementResult r = testStore().clearAllWinners(WinnersClearing::ClearWinners);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains("refused"), qPrintable(r.error));
        // n1 still holds a, so the PrizeID update was rolled back; n2's PrizeID was null from the
        // start.
        QCOMPARE(env.column("select ifnull(PrizeID, 'NULL') from tb_Name order by id"),
                 QStringList({a, "NULL"}));
        QCOMPARE(env.scalar("select count(*) from tb_DrawLog"), QStringLiteral("0"));
        // Deleting the prize also updates VoidPrizeID, so the trigger fails it too, and the prize
        // row survives the rollback.
        QVERIFY(!testStore().deletePrizeAndWinners(a.toLongLong()).ok);
        QCOMPARE(env.column("select Title from tb_Prize"), QStringList({"A"}));
    }

    void prizesInListOrderWithTheirTexts() {
        TestEnv env;
        // The numbers are all places, places per round and sort: 3, 2 and 9 here, as the texts
        // checked below confirm.
        const QString a = env.addPrize(QStringLiteral("三等奖"), 3, 2, 9, QStringLiteral("杯子"),
                                       QStringLiteral("cup.jpg"));
        const QString b = env.addPrize(QStringLiteral("一等奖"), 1, 1, 2);
        const QString c = env.addPrize(QStringLiteral("二等奖"), 2, 1, 5, QStringLiteral("书"));
        env.addNames({"Ann", "Bob", "Cy"});
        env.exec(
            QStringLiteral("update tb_Name set PrizeID = %1 where Title in ('Ann', 'Bob')").arg(a));
        // Ann and Bob hold a and Cy holds c, so hadNum reads 2 for a, 1 for c and 0 for b.
        env.exec(QStringLiteral("update tb_Name set PrizeID = %1 where Title = 'Cy'").arg(c));

        Statements s;
        // A single call sends two statements: the view ordered by sort, then the groups of only
        // those prizes that have any.
        const QList<Prize> list = testStore().prizes();
        // The groups of the prizes that have a limit come from the table itself.
        QCOMPARE(
            s.sent,
            QStringList(
                {" select * \r\n from vb_Prize_HadNum \r\n order by sort asc \r\n",
                 " select id, Groups, ExcludeGroups \r\n from tb_Prize \r\n where Groups <> '' or "
                 "ExcludeGroups <> '' \r\n"}));
        // Every field is compared as text, numbers included; texts that were never given come back
        // empty.
        auto texts = [](const Prize& p) {
            return QStringList{QString::number(p.id), p.title,   p.allNum, p.perNum, p.hadNum,
                               p.prizeTitle,          p.picName, p.sort};
        };
        QCOMPARE(list.size(), 3);
        // Sort values 2, 5 and 9 put b, c and a in that order, whatever the order of insertion.
        QCOMPARE(texts(list[0]), QStringList({b, "一等奖", "1", "1", "0", "", "", "2"}));
        QCOMPARE(texts(list[1]), QStringList({c, "二等奖", "2", "1", "1", "书", "", "5"}));
        QCOMPARE(texts(list[2]), QStringList({a, "三等奖", "3", "2", "2", "杯子", "cup.jpg", "9"}));
        // The id is also compared as a number, since the text comparison alone would not show that
        // it parses.
        QCOMPARE(list[2].id, a.toLongLong());

        // After the winners are cleared, the view counts zero for every prize.
        QVERIFY(testStore().clearAllWinners(WinnersClearing::ClearWinners).ok);
        for (const Prize& p : testStore().prizes())
            QCOMPARE(p.hadNum, QStringLiteral("0"));
    }

    void aPrizeQueryThatFailsThrows() {
        TestEnv env;
        env.addPrize(QStringLiteral("P"), 1, 1, 1);
        env.exec(QStringLiteral("drop view vb_Prize_HadNum"));
        // A view without PicName makes the select * read fail, and so does a missing view; both
        // surface as AppError, not as an empty list.
        env.exec(QStringLiteral("create view vb_Prize_HadNum as select id, Title, AllNum, PerNum, "
                                "0 as HadNum, PrizeTitle, Sort from tb_Prize")); // no PicName
        QVERIFY_THROWS_EXCEPTION(AppError, testStore().prizes());
        env.exec(QStringLiteral("drop view vb_Prize_HadNum"));
        QVERIFY_THROWS_EXCEPTION(AppError, testStore().prizes());
    }

    void prizeEditorStatements() {
        TestEnv env;
        Statements s;
        // The PrizeInput fields follow the insert's column order: title, all, per, prize title and
        // picture.
        QVERIFY(testStore().addPrize(PrizeInput{"It's", 10, 3, "杯", "a.png"}).ok);
        QVERIFY(testStore().addPrize(PrizeInput{"B", 1, 1, "", ""}).ok);
        // The insert first reads max(Sort): on an empty table the first prize gets Sort 1 and the
        // next gets 2. Groups and ExcludeGroups are bound as parameters, and every other value is
        // written into the text.
        QCOMPARE(s.sent.mid(0, 2),
                 QStringList({"select max(Sort)  from tb_Prize",
                              " insert into tb_Prize(Title, AllNum, PerNum, PrizeTitle, PicName, "
                              "Sort, Groups, ExcludeGroups) \r\n values('It''s', 10, 3, '杯', "
                              "'a.png', 1, ?, ?) \r\n"}));
        QCOMPARE(env.column("select Sort from tb_Prize order by id"), QStringList({"1", "2"}));
        const qint64 id = env.scalar("select id from tb_Prize where Title = 'B'").toLongLong();
        // Cleared so that only the update's statement is compared.
        s.sent.clear();
        QVERIFY(testStore().updatePrize(id, PrizeInput{"C", 4, 2, "x", ""}).ok);
        QCOMPARE(s.sent, QStringList({" update tb_Prize set \r\n Title ='C',\r\n AllNum =4,\r\n "
                                      "PerNum =2,\r\n PrizeTitle ='x',\r\n PicName ='',\r\n "
                                      "Groups = ?, ExcludeGroups = ?\r\n where id =" +
                                      QString::number(id) + "\r\n"}));
    }

    void drawStatements() {
        TestEnv env;
        // Prize P has two places, one per round.
        const QString id = env.addPrize("P", 2, 1, 1);
        env.addNames({"O'Neil", "B"});
        Statements s;
        // Records round 2 for O'Neil and for nobody, a title that no row in tb_Name has.
        const RoundRecord round = testStore().recordRound(id.toLongLong(), {"O'Neil", "nobody"}, 2);
        QVERIFY(round.result.ok);
        // Only O'Neil is recorded. placesLeft matches AllNum 2 minus HadNum 0, as read at the
        // start, before this round's win.
        QCOMPARE(round.recorded, QStringList({"O'Neil"}));
        QCOMPARE(round.placesLeft, 2);
        // Every win with its row in the draw log, all in one transaction; an
        // entry that is not there is recorded nowhere and gets no row.
        QCOMPARE(
            s.sent,
            QStringList(
                {"BEGIN IMMEDIATE",
                 " select AllNum, HadNum \r\n from vb_Prize_HadNum \r\n where id =" + id + "\r\n",
                 " update tb_Name \r\n set PrizeID = " + id + "\r\n where Title ='O''Neil'\r\n",
                 " insert into tb_DrawLog(LogTime, Event, PrizeID, PrizeName, Round, "
                 "Title) \r\n values(strftime('%Y-%m-%d %H:%M:%S', 'now', "
                 "'localtime'), '中奖', " +
                     id + ", (select Title from tb_Prize where id = " + id +
                     "), 2, 'O''Neil') \r\n",
                 " update tb_Name \r\n set PrizeID = " + id + "\r\n where Title ='nobody'\r\n",
                 "COMMIT"}));
        s.sent.clear();
        // O'Neil now holds a prize, so only B remains when repeats are barred, and both names come
        // back when they are allowed.
        QCOMPARE(testStore().candidates(true), QStringList({"B"}));
        QCOMPARE(testStore().candidates(false).size(), 2);
        // An entry whose win was voided stays out of the pool in either case.
        const QString fromStart = " rowid > " + QString::number(std::numeric_limits<qint64>::min());
        // nullif turns a count of 1 into null, not indexed makes the read scan in rowid order, and
        // each piece is capped at 50000 rows.
        QCOMPARE(
            s.sent.first(),
            " select rowid, Title, nullif(Tickets, 1) as Tickets \r\n from tb_Name not indexed "
            "\r\n where (PrizeID is null or "
            "PrizeID = '') and VoidPrizeID is null and" +
                fromStart + "\r\n order by rowid limit 50000\r\n");
        // The read that allows repeats drops the PrizeID filter but keeps VoidPrizeID is null.
        QCOMPARE(s.sent.last(), " select rowid, Title, nullif(Tickets, 1) as Tickets \r\n from "
                                "tb_Name not indexed \r\n where "
                                "VoidPrizeID is null and" +
                                    fromStart + "\r\n order by rowid limit 50000\r\n");
        s.sent.clear();
        // nextPrize reads only prizes with places left, where AllNum > HadNum, lowest Sort first
        // for Ascending, then fetches the groups just as prizes() does.
        QVERIFY(testStore().nextPrize(PrizeOrder::Ascending).prize.has_value());
        QCOMPARE(
            s.sent,
            QStringList(
                {" select * \r\n from vb_Prize_HadNum \r\n where AllNum > "
                 "HadNum \r\n order by Sort asc\r\n",
                 " select id, Groups, ExcludeGroups \r\n from tb_Prize \r\n where Groups <> '' or "
                 "ExcludeGroups <> '' \r\n"}));
    }

    // A pool larger than one piece of the read: every entry that may win is
    // in it exactly once, across the pieces and the gaps in the row ids, and
    // the screen is kept alive between the pieces.
    void aLargePoolIsReadWholeInPieces() {
        TestEnv env;
        const QString id = env.addPrize(QStringLiteral("A"), 5, 5, 1);
        // Inserts 120000 names; deleting every seventh id removes 17142 rows and leaves 102858,
        // with gaps in the rowids.
        env.exec("with recursive c(i) as (select 1 union all select i + 1 from c where i < 120000) "
                 "insert into tb_Name(Title) select 'n' || i from c");
        env.exec("delete from tb_Name where id % 7 = 0");
        // None of these ids is a multiple of 7, so all four rows exist and become winners: the two
        // ends, and two rows around rowid 50000.
        env.exec("update tb_Name set PrizeID = " + id + " where id in (1, 49999, 50003, 120000)");
        int kept = 0;
        // The callback runs while the pool is read; 102854 candidates take three pieces of 50000,
        // and the test requires at least two calls.
        const QStringList pool = testStore().candidates(true, [&kept] { ++kept; });
        const QStringList expected =
            env.column("select Title from tb_Name where PrizeID is null order by id");
        QCOMPARE(pool.size(), expected.size());
        // The sets are compared without regard to order, and the equal sizes rule out any entry
        // read twice.
        QCOMPARE(QSet<QString>(pool.begin(), pool.end()),
                 QSet<QString>(expected.begin(), expected.end()));
        QVERIFY(kept >= 2);
        // With repeats allowed, the four winners are back in the pool.
        QCOMPARE(testStore().candidates(false).size(), expected.size() + 4);
    }

    void deleteAndClearEffects() {
        TestEnv env;
        const QString a = env.addPrize(QStringLiteral("A"), 1, 1, 1);
        const QString b = env.addPrize(QStringLiteral("B"), 1, 1, 2);
        env.addNames({"n1", "n2", "n3"});
        env.exec(QStringLiteral("update tb_Name set PrizeID = %1 where Title = 'n1'").arg(a));
        env.exec(QStringLiteral("update tb_Name set PrizeID = %1 where Title = 'n2'").arg(b));
        // n3's PrizeID is empty text, which deleting prize a leaves as it is.
        env.exec(QStringLiteral("update tb_Name set PrizeID = '' where Title = 'n3'"));

        QVERIFY(testStore().deletePrizeAndWinners(a.toLongLong()).ok); // other prizes' winners stay
        QCOMPARE(env.column("select Title from tb_Prize"), QStringList({"B"}));
        QCOMPARE(env.column("select ifnull(PrizeID, 'NULL') from tb_Name order by id"),
                 QStringList({"NULL", b, ""}));
        QVERIFY(testStore()
                    .clearAllWinners(WinnersClearing::ClearWinners)
                    .ok); // also the empty-text PrizeID
        QCOMPARE(env.column("select count(*) from tb_Name where PrizeID is null"),
                 QStringList({"3"}));
        // n2 wins again, so that deleting everything has a winner to clear.
        env.exec(QStringLiteral("update tb_Name set PrizeID = %1 where Title = 'n2'").arg(b));
        QVERIFY(testStore().deleteAllPrizesAndWinners().ok);
        QCOMPARE(env.column("select count(*) from tb_Prize"), QStringList({"0"}));
        QCOMPARE(env.column("select count(*) from tb_Name where PrizeID is null"),
                 QStringList({"3"}));
        QVERIFY(testStore().deletePrizeAndWinners(999).ok); // matching nothing is a success
    }

    void nameOperations() {
        TestEnv env;
        QVERIFY(testStore().addName(QStringLiteral("it's")).ok);
        QCOMPARE(env.column("select Title from tb_Name"), QStringList({"it's"}));
        QVERIFY(testStore().addName(QStringLiteral("Tom")).ok);
        // The match ignores case and compares whole titles: 'to' does not match Tom, and IT'S
        // matches it's.
        QVERIFY(testStore().nameExists(QStringLiteral("tom")));
        QVERIFY(testStore().nameExists(QStringLiteral("IT'S")));
        QVERIFY(!testStore().nameExists(QStringLiteral("to")));
        const QString tom = env.scalar("select id from tb_Name where Title = 'Tom'");
        // The id is read as text from the table and parsed for the store calls.
        QVERIFY(testStore().updateName(tom.toLongLong(), QStringLiteral("Tim")).ok);
        QCOMPARE(env.column("select Title from tb_Name order by id"), QStringList({"it's", "Tim"}));
        QVERIFY(testStore().deleteName(tom.toLongLong()).ok);
        QCOMPARE(env.column("select Title from tb_Name"), QStringList({"it's"}));
        QVERIFY(testStore().deleteAllNames().ok);
        QCOMPARE(env.column("select count(*) from tb_Name"), QStringList({"0"}));
    }

    void idsFromListCells_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");
        QTest::newRow("id") << "12" << true;
        QTest::newRow("never stored") << "" << false;
        // parseId accepts only a number: empty text and text with SQL in it both give no id.
        QTest::newRow("not a number") << "1 or 1=1" << false;
    }
    void idsFromListCells() {
        QFETCH(QString, text);
        QFETCH(bool, stored);
        QCOMPARE(parseId(text).has_value(), stored);
    }

    // Draw log ---------------------------------------------------------------

    void theLogHoldsEveryWinVoidAndClearingInOrder() {
        TestEnv env;
        const QString a = env.addPrize(QStringLiteral("一等奖"), 2, 2, 1);
        const QString b = env.addPrize(QStringLiteral("二等奖"), 3, 3, 2);
        env.addNames({"Ann", "O'Neil", "Cy", "Dan"});
        // Two rounds of number 1: a gets Ann and O'Neil, b gets Cy.
        QVERIFY(testStore().recordRound(a.toLongLong(), {"Ann", "O'Neil"}, 1).result.ok);
        QVERIFY(testStore().recordRound(b.toLongLong(), {"Cy"}, 1).result.ok);
        const qint64 oneil =
            env.scalar("select id from tb_Name where Title = 'O''Neil'").toLongLong();
        // The void of O'Neil is logged with round 1, the round of the win.
        QCOMPARE(testStore().voidWinner(oneil, a.toLongLong(), nullptr), VoidOutcome::Voided);
        QVERIFY(testStore().recordRound(a.toLongLong(), {"Dan"}, 1).result.ok);
        // Deleting b logs b's id and name but no round or title; the two clearings and deleting
        // everything log no prize at all.
        QVERIFY(testStore().deletePrizeAndWinners(b.toLongLong()).ok);
        QVERIFY(testStore().clearAllWinners(WinnersClearing::ClearWinners).ok);
        QVERIFY(testStore().clearAllWinners(WinnersClearing::Restart).ok);
        QVERIFY(testStore().deleteAllPrizesAndWinners().ok);

        QStringList rows;
        // LogTime must match the strftime pattern of the insert, a local date and time to the
        // second.
        const QRegularExpression time("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$");
        for (const DrawLogEntry& e : testStore().drawLog()) {
            QVERIFY2(time.match(e.time).hasMatch(), qPrintable(e.time));
            rows << QStringList{e.event, e.prizeId, e.prizeName, e.round, e.title}.join('|');
        }
        // Rows come back in the order they were written, and O'Neil's quote is stored plain.
        QCOMPARE(rows, QStringList({"中奖|" + a + "|一等奖|1|Ann", "中奖|" + a + "|一等奖|1|O'Neil",
                                    "中奖|" + b + "|二等奖|1|Cy",
                                    "作废|" + a + "|一等奖|1|O'Neil", // with the round it won in
                                    "中奖|" + a + "|一等奖|1|Dan", "删除奖项|" + b + "|二等奖||",
                                    "清空中奖记录||||", "重新开始抽奖||||",
                                    "清空全部奖项和中奖记录||||"}));
    }

    void theLogIsNeverChanged() {
        TestEnv env;
        const QString a = env.addPrize(QStringLiteral("A"), 1, 1, 1);
        env.addNames({"n1"});
        QVERIFY(testStore().recordRound(a.toLongLong(), {"n1"}, 1).result.ok);
        // execSql bypasses the store, yet both the update and the delete on the log fail, and the
        // row still reads n1.
        QVERIFY(!execSql("update tb_DrawLog set Title = 'x'", kDatabaseFile).ok);
        QVERIFY(!execSql("delete from tb_DrawLog", kDatabaseFile).ok);
        QCOMPARE(env.column("select Title from tb_DrawLog"), QStringList({"n1"}));
    }

    // A log row that cannot be written takes the whole round with it: a round
    // is recorded whole or not at all.
    void aRoundWhoseLogRowFailsIsNotRecorded() {
        TestEnv env;
        const QString a = env.addPrize(QStringLiteral("A"), 3, 3, 1);
        env.addNames({"n1", "n2", "n3"});
        // The trigger fires only for n2's log row, so n1's win and its log row are already written
        // when the abort comes; all of it must roll back.
        env.exec("create trigger refuse before insert on tb_DrawLog when new.Title = 'n2' "
                 "begin select raise(abort, 'log refused'); end");
        const RoundRecord round = testStore().recordRound(a.toLongLong(), {"n1", "n2", "n3"}, 1);
        QVERIFY(!round.result.ok);
        QVERIFY2(round.result.error.contains("log refused"), qPrintable(round.result.error));
        QCOMPARE(round.recorded, QStringList());
        QCOMPARE(env.column("select Title from tb_Name where PrizeID = " + a + " order by id"),
                 QStringList());
        QCOMPARE(env.column("select Title from tb_DrawLog order by id"), QStringList());
    }

    // The program killed after a winner's update and before its log row: the
    // transaction never committed, so the file holds neither.
    void aKillBetweenAWinAndItsLogRowLeavesNeither() {
        TestEnv env;
        const QString a = env.addPrize(QStringLiteral("A"), 1, 1, 1);
        env.addNames({"n1"});
        // The parent's connections are closed before the fork, so neither process uses a
        // connection opened before it.
        closeDatabaseConnections(); // the child opens the file itself
        int pipeEnds[2];
        // The pipe lets the child report that the winner's update really ran before it died.
        QCOMPARE(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeEnds[0]);
            // In the child, the observer writes U for the tb_Name update and raises SIGKILL when
            // the log statement arrives, so nothing after it runs, COMMIT included.
            setStatementObserver([&](const QString& sql) {
                if (sql.startsWith(" update tb_Name "))
                    (void)!::write(pipeEnds[1], "U", 1);
                if (sql.contains("tb_DrawLog"))
                    ::raise(SIGKILL);
            });
            testStore().recordRound(a.toLongLong(), {"n1"}, 1);
            ::_exit(3); // never reached
        }
        ::close(pipeEnds[1]);
        // The parent waits for the child before it reads the pipe and looks at the file.
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // Reading up to four bytes would reveal a second U; a negative result from read counts as
        // nothing read.
        char seen[4] = {};
        const ssize_t got = ::read(pipeEnds[0], seen, sizeof seen);
        ::close(pipeEnds[0]);
        // The child must have died by SIGKILL, not reached _exit(3).
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        QCOMPARE(QByteArray(seen, int(qMax<ssize_t>(got, 0))), QByteArray("U")); // the update ran
        // Neither the prize nor the log row is on disk, so the uncommitted transaction left
        // nothing behind.
        QCOMPARE(env.scalar("select ifnull(PrizeID, 'NULL') from tb_Name"), QStringLiteral("NULL"));
        QCOMPARE(env.scalar("select count(*) from tb_DrawLog"), QStringLiteral("0"));
        // Unhindered, the same round lands with its log row.
        QVERIFY(testStore().recordRound(a.toLongLong(), {"n1"}, 1).result.ok);
        QCOMPARE(env.scalar("select PrizeID from tb_Name"), a);
        QCOMPARE(env.scalar("select Title from tb_DrawLog"), QStringLiteral("n1"));
    }

    // Void ------------------------------------------------------------------

    void aVoidFreesThePlaceAndKeepsTheEntry() {
        TestEnv env;
        const QString a = env.addPrize(QStringLiteral("一等奖"), 2, 2, 1);
        env.addNames({"Ann", "Bob", "Cy"});
        QVERIFY(testStore().recordRound(a.toLongLong(), {"Ann", "Bob"}, 1).result.ok);
        const qint64 ann = env.scalar("select id from tb_Name where Title = 'Ann'").toLongLong();
        // winner() returns Ann with her prize id and the prize's title.
        const std::optional<Winner> w = testStore().winner(ann);
        QVERIFY(w.has_value());
        QCOMPARE(w->title, QStringLiteral("Ann"));
        QCOMPARE(w->prizeId, a.toLongLong());
        QCOMPARE(w->prizeTitle, QStringLiteral("一等奖"));

        Statements s;
        // The void moves PrizeID into VoidPrizeID and clears PrizeID, but only while PrizeID is
        // still a, so a second void matches no row.
        QCOMPARE(testStore().voidWinner(ann, a.toLongLong(), nullptr), VoidOutcome::Voided);
        QVERIFY(
            s.sent.contains(" update tb_Name \r\n set VoidPrizeID = PrizeID, PrizeID = null \r\n"
                            " where id =" +
                            QString::number(ann) + "\r\n and PrizeID =" + a + "\r\n"));
        QVERIFY(!testStore().winner(ann).has_value());
        // HadNum counts PrizeID only, so one of the two places is free again.
        QCOMPARE(env.scalar("select HadNum from vb_Prize_HadNum"), QStringLiteral("1"));
        // Lists and results show current winners only; the entry is still there.
        QCOMPARE(testStore().participants(false).size(), 3);
        // The first participant shows no prize title after the void.
        QCOMPARE(testStore().participants(false)[0].prizeTitle, QString());
        QCOMPARE(testStore().participants(true).size(), 1);
        QCOMPARE(testStore().results().value(0).winners, QStringList({"Bob"}));
        // With a place free, the same prize is offered again.
        QCOMPARE(testStore().nextPrize(PrizeOrder::Ascending).prize->id, a.toLongLong());
        for (bool noRepeat : {true, false})
            QVERIFY(!testStore().candidates(noRepeat).contains("Ann"));

        // Voided already, or never a winner of that prize: nothing changes, nothing logged.
        const QString logged = env.scalar("select count(*) from tb_DrawLog");
        // A second void of Ann and a void of Cy, who never won, both give NotAWinner; neither
        // writes a log row, and Cy gets no VoidPrizeID.
        QCOMPARE(testStore().voidWinner(ann, a.toLongLong(), nullptr), VoidOutcome::NotAWinner);
        const qint64 cy = env.scalar("select id from tb_Name where Title = 'Cy'").toLongLong();
        QCOMPARE(testStore().voidWinner(cy, a.toLongLong(), nullptr), VoidOutcome::NotAWinner);
        QCOMPARE(env.scalar("select count(*) from tb_DrawLog"), logged);
        QCOMPARE(env.scalar("select ifnull(VoidPrizeID, 'NULL') from tb_Name where Title = 'Cy'"),
                 QStringLiteral("NULL"));
    }

    // Deleting a winner frees the place and the log keeps it like a void,
    // with the round of the win; an entry that holds that prize no more is
    // deleted without a log row.
    void deletingAWinnerIsLoggedLikeAVoid_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("logged");
        QTest::newRow("a winner") << "Ann" << true;
        QTest::newRow("not a winner of that prize") << "Cy" << false;
    }
    void deletingAWinnerIsLoggedLikeAVoid() {
        QFETCH(QString, title);
        QFETCH(bool, logged);
        TestEnv env;
        const QString a = env.addPrize(QStringLiteral("一等奖"), 2, 2, 1);
        env.addNames({"Ann", "Bob", "Cy"});
        // Ann and Bob win in round 3, the round the deletion's log row must carry.
        QVERIFY(testStore().recordRound(a.toLongLong(), {"Ann", "Bob"}, 3).result.ok);
        const qint64 id =
            env.scalar(QStringLiteral("select id from tb_Name where Title = '%1'").arg(title))
                .toLongLong();
        // The row is deleted in both cases; only a current winner of a gets a log row, through the
        // same path as a void.
        QVERIFY(testStore().deleteWinner(id, a.toLongLong()).ok);
        QCOMPARE(env.scalar("select count(*) from tb_Name where Title = '" + title + "'"), "0");
        QCOMPARE(env.column("select Event || '|' || PrizeID || '|' || PrizeName || '|' || Round "
                            "|| '|' || Title from tb_DrawLog where Event <> '中奖'"),
                 logged ? QStringList(
                              {QStringLiteral("删除中奖者|") + a + QStringLiteral("|一等奖|3|Ann")})
                        : QStringList());
        // Deleting Ann leaves Bob as the one holder; deleting Cy leaves both winners.
        QCOMPARE(env.scalar("select HadNum from vb_Prize_HadNum"), logged ? "1" : "2");
    }

    // The participant list's reads: ids in list order, texts by id, the
    // whole list in pieces.
    void participantListReads() {
        TestEnv env;
        const QString a = env.addPrize(QStringLiteral("一等奖"), 5, 5, 1);
        const QString b = env.addPrize(QStringLiteral("二等奖"), 5, 5, 2);
        // 45000 names, enough that forEachParticipant needs more than one piece.
        env.exec("insert into tb_Name(Title) with recursive c(x) as (select 1 union all "
                 "select x + 1 from c where x < 45000) select 'n' || x from c");
        env.exec("update tb_Name set PrizeID = " + b + " where Title = 'n3'");
        env.exec("update tb_Name set PrizeID = " + a + " where Title = 'n44999'");
        // One id per entry, in ascending order, with the largest id last.
        const std::vector<qint64> all = testStore().participantIds(false);
        QCOMPARE(all.size(), size_t(45000));
        QVERIFY(std::is_sorted(all.begin(), all.end()));
        QCOMPARE(QString::number(all.back()), env.scalar("select max(id) from tb_Name"));
        // winners[0] is n44999 even though n3 has the smaller id, so the winner list is not in id
        // order; n44999 holds a, the prize with the lower Sort.
        const std::vector<qint64> winners = testStore().participantIds(true);
        QCOMPARE(winners.size(), size_t(2));
        QCOMPARE(testStore().participantsWithIds({winners[0]}).value(0).title, "n44999");
        QCOMPARE(testStore().participantsWithIds({winners[0]}).value(0).prizeTitle, "一等奖");
        // An id that no entry has is left out.
        QCOMPARE(testStore().participantsWithIds({winners[1], 999999}).size(), 1);
        // last starts at 0, below any id, so the first entry passes the strictly-rising check.
        int seen = 0;
        qint64 last = 0;
        bool ordered = true;
        int pieces = 0;
        // The first callback receives each entry and the second runs between pieces; ids must rise
        // strictly across the piece borders too.
        testStore().forEachParticipant(
            [&](const Participant& p) {
                ordered = ordered && p.id > last;
                last = p.id;
                if (p.title == "n3")
                    QCOMPARE(p.prizeTitle, QStringLiteral("二等奖"));
                ++seen;
            },
            [&] { ++pieces; });
        QCOMPARE(seen, 45000);
        QVERIFY(ordered);
        QVERIFY(pieces > 1);
    }

    // Every clearing of winners ends the voids it concerns.
    void clearingsBringTheVoidedBack_data() {
        // Each row clears with a lambda given prize a's id; back says whether the voided Ann
        // returns to both pools.
        QTest::addColumn<std::function<bool(qint64 prize)>>("clear");
        QTest::addColumn<bool>("back");
        using Clear = std::function<bool(qint64)>;
        QTest::newRow("restart") << Clear([](qint64) {
            return testStore().clearAllWinners(WinnersClearing::Restart).ok;
        }) << true;
        QTest::newRow("清空中奖记录") << Clear([](qint64) {
            return testStore().clearAllWinners(WinnersClearing::ClearWinners).ok;
        }) << true;
        QTest::newRow("its prize deleted")
            << Clear([](qint64 prize) { return testStore().deletePrizeAndWinners(prize).ok; })
            << true;
        // prize + 1 is the next id, here prize B, so Ann's void of a is left standing.
        QTest::newRow("another prize deleted")
            << Clear([](qint64 prize) { return testStore().deletePrizeAndWinners(prize + 1).ok; })
            << false;
        QTest::newRow("everything deleted")
            << Clear([](qint64) { return testStore().deleteAllPrizesAndWinners().ok; }) << true;
    }
    void clearingsBringTheVoidedBack() {
        QFETCH(std::function<bool(qint64)>, clear);
        QFETCH(bool, back);
        TestEnv env;
        const QString a = env.addPrize(QStringLiteral("A"), 1, 1, 1);
        env.addPrize(QStringLiteral("B"), 1, 1, 2);
        env.addNames({"Ann"});
        QVERIFY(testStore().recordRound(a.toLongLong(), {"Ann"}, 1).result.ok);
        // The void succeeds, which requires the void mark that TestEnv's database provides.
        QCOMPARE(testStore().voidWinner(env.scalar("select id from tb_Name").toLongLong(),
                                        a.toLongLong(), nullptr),
                 VoidOutcome::Voided);
        // After the void, Ann is out of the pool.
        QCOMPARE(testStore().candidates(true), QStringList());
        QVERIFY(clear(a.toLongLong()));
        // Both pools agree, since the void filter applies whether or not repeats are allowed.
        QCOMPARE(testStore().candidates(true), back ? QStringList({"Ann"}) : QStringList());
        QCOMPARE(testStore().candidates(false), back ? QStringList({"Ann"}) : QStringList());
    }

    // Compatibility -----------------------------------------------------------

    static void makeForeignDatabase(TestEnv& env, const char* extra = "") {
        // Connections are closed first, so the file and its WAL and shared-memory side files can
        // be removed and made anew.
        closeDatabaseConnections();
        const QString path = env.dataDir() + "Data.dll";
        QFile::remove(path);
        QFile::remove(path + "-wal");
        QFile::remove(path + "-shm");
        // As another client makes it: the tables and the view, nothing else.
        sqlite3* db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        // The same key is given wherever the tests open this file directly.
        sqlite3_key(db, "vor&bex", 7);
        // Only the columns the other client knows: no log table, no VoidPrizeID, GroupName or
        // Tickets on tb_Name, and no Groups, ExcludeGroups or Replacements on tb_Prize. extra
        // appends more SQL.
        const QByteArray sql =
            QByteArray("create table tb_Prize(id integer primary key, Title, AllNum, PerNum, "
                       "PrizeTitle, PicName, Sort integer);"
                       "create table tb_Name(id integer primary key, Title, PicName, PrizeID);"
                       "create view vb_Prize_HadNum as select p.*, (select count(*) from tb_Name n "
                       "where n.PrizeID = p.id) as HadNum from tb_Prize p;") +
            extra;
        QCOMPARE(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    void aDatabaseOfAnotherClientGetsTheLogAndTheVoidMark() {
        TestEnv env;
        makeForeignDatabase(env);
        // The log table stays absent until databaseExtras is called.
        ensureDatabase(); // leaves an existing file alone
        QCOMPARE(env.scalar("select count(*) from sqlite_master where name = 'tb_DrawLog'"),
                 QStringLiteral("0"));
        const DatabaseExtras extras = databaseExtras(kDatabaseFile);
        QVERIFY(extras.drawLog && extras.voidMark);
        // With both extras in place, there is no warning to show.
        QCOMPARE(testStore().missingExtrasWarning(), QString());
        QCOMPARE(env.scalar("select count(*) from sqlite_master where name = 'tb_DrawLog'"),
                 QStringLiteral("1"));
        QStringList columns;
        for (QueryResult r = queryTable("pragma table_info(tb_Name)", kDatabaseFile); !r.atEnd();
             r.next())
            columns << r.fieldAsString("name");
        QVERIFY2(columns.contains("VoidPrizeID"), qPrintable(columns.join(',')));
        const QString a = env.addPrize(QStringLiteral("A"), 1, 1, 1);
        env.addNames({"n1"});
        // The round now writes its log row.
        QVERIFY(testStore().recordRound(a.toLongLong(), {"n1"}, 1).result.ok);
        QCOMPARE(testStore().drawLog().size(), 1);
    }

    // Where the log cannot be added (another client took its name for a
    // view), the program says so and draws without it; the void still works.
    void withoutTheLogTheDrawGoesOn() {
        TestEnv env;
        // A view named tb_DrawLog blocks creating the log table, but the void mark column can
        // still be added.
        makeForeignDatabase(env, "create view tb_DrawLog as select 1 as x;");
        const QString warning = testStore().missingExtrasWarning();
        QVERIFY2(warning.startsWith("无法在数据库中添加抽奖记录。抽奖照常进行，但不写抽奖记录。"),
                 qPrintable(warning));
        const QString a = env.addPrize(QStringLiteral("A"), 2, 1, 1);
        env.addNames({"n1", "n2"});
        QVERIFY(testStore().recordRound(a.toLongLong(), {"n1"}, 1).result.ok);
        QCOMPARE(env.scalar("select PrizeID from tb_Name where Title = 'n1'"), a);
        // The round and the void both succeed, yet drawLog stays empty.
        QCOMPARE(testStore().drawLog().size(), 0);
        QCOMPARE(testStore().voidWinner(
                     env.scalar("select id from tb_Name where Title = 'n1'").toLongLong(),
                     a.toLongLong(), nullptr),
                 VoidOutcome::Voided);
        QVERIFY(testStore().clearAllWinners(WinnersClearing::Restart).ok);
        // Restart brings the voided n1 back, so both names are candidates.
        QCOMPARE(testStore().candidates(true).size(), 2);
    }

    // While another client holds the file locked nothing can be added: the
    // program says so, reads with the statements every client knows and
    // refuses a void; once the lock is gone the next use adds what is missing.
    void whileTheExtrasCannotBeAddedTheDrawUsesThePlainStatements() {
        TestEnv env;
        makeForeignDatabase(env);
        const QString path = env.dataDir() + "Data.dll";
        sqlite3* other = nullptr;
        sqlite3_open(path.toUtf8().constData(), &other);
        sqlite3_key(other, "vor&bex", 7);
        // The other connection switches to WAL and holds a write transaction, so no schema change
        // can be made, while reads still proceed.
        QCOMPARE(sqlite3_exec(other, "pragma journal_mode=wal; begin immediate", nullptr, nullptr,
                              nullptr),
                 SQLITE_OK);
        const QString warning = testStore().missingExtrasWarning();
        // The warning names both extras and carries the locked error.
        QVERIFY2(warning.startsWith("无法在数据库中添加抽奖记录和作废标记。"), qPrintable(warning));
        QVERIFY2(warning.contains("locked"), qPrintable(warning));
        Statements s;
        // tb_Name is empty, so the pool is too. What matters is the statement, which uses neither
        // Tickets nor VoidPrizeID, since neither column exists yet.
        QCOMPARE(testStore().candidates(true), QStringList());
        QCOMPARE(s.sent.last(),
                 " select rowid, Title \r\n from tb_Name not indexed \r\n where (PrizeID is null "
                 "or PrizeID = '') and rowid > " +
                     QString::number(std::numeric_limits<qint64>::min()) +
                     "\r\n order by rowid limit 50000\r\n");
        // Without the void mark column, a void is refused as Unavailable.
        QCOMPARE(testStore().voidWinner(1, 1, nullptr), VoidOutcome::Unavailable);
        sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        // With the lock released, asking for the warning adds the extras, so it comes back empty
        // and the void mark exists.
        QCOMPARE(testStore().missingExtrasWarning(), QString());
        QVERIFY(databaseExtras(kDatabaseFile).voidMark);
    }

    void ticketCountsOutsideOneToAThousandCountAsOne_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("tickets");
        QTest::addColumn<bool>("valid");
        // NULL reads as one valid ticket.
        QTest::newRow("NULL") << QVariant() << 1 << true;
        QTest::newRow("integer") << QVariant(qint64(5)) << 5 << true;
        QTest::newRow("upper bound") << QVariant(qint64(1000)) << 1000 << true;
        // Values outside 1 to 1000 read as one ticket and are flagged invalid.
        QTest::newRow("zero") << QVariant(qint64(0)) << 1 << false;
        QTest::newRow("negative") << QVariant(qint64(-3)) << 1 << false;
        QTest::newRow("too many") << QVariant(qint64(1001)) << 1 << false;
        QTest::newRow("huge") << QVariant(qint64(1) << 40) << 1 << false;
        // A real without a fraction, and digits with surrounding spaces, count as valid; a
        // fraction, a word, a sign, empty text and a blob do not.
        QTest::newRow("whole real") << QVariant(3.0) << 3 << true;
        QTest::newRow("fraction") << QVariant(2.5) << 1 << false;
        QTest::newRow("text digits") << QVariant(QStringLiteral(" 7 ")) << 7 << true;
        QTest::newRow("text word") << QVariant(QStringLiteral("abc")) << 1 << false;
        QTest::newRow("text sign") << QVariant(QStringLiteral("+2")) << 1 << false;
        QTest::newRow("empty text") << QVariant(QString()) << 1 << false;
        QTest::newRow("blob") << QVariant(QByteArray("\x01", 1)) << 1 << false;
    }
    void ticketCountsOutsideOneToAThousandCountAsOne() {
        QFETCH(QVariant, stored);
        QFETCH(int, tickets);
        QFETCH(bool, valid);
        // usable starts as the opposite of the expected value, so the check fails unless
        // fromStored writes it.
        bool usable = !valid;
        QCOMPARE(Tickets::fromStored(stored, &usable), tickets);
        QCOMPARE(usable, valid);
        // For non-null text, parse must agree: the count when valid, nullopt otherwise.
        if (stored.typeId() == QMetaType::QString && !stored.isNull())
            QCOMPARE(Tickets::parse(stored.toString()),
                     valid ? std::optional<int>(tickets) : std::nullopt);
    }

    // Files of other clients and of older versions get the two columns; what
    // another client stores there is read with the same rule.
    void groupAndTicketsAreAddedAndReadWhateverAnotherClientStored() {
        TestEnv env;
        makeForeignDatabase(env);
        env.exec("insert into tb_Name(Title) values('old')");
        // The extras add GroupName and Tickets to the other client's tb_Name; the row old was
        // inserted before they existed.
        QVERIFY(databaseExtras(kDatabaseFile).nameDetails);
        QVERIFY(testStore().hasNameDetails());
        env.exec("insert into tb_Name(Title, GroupName, Tickets) values"
                 "('a', '市场部', 3), ('b', '', 'x'), ('c', null, 0), ('d', '研发部', 1000),"
                 "('e', 'g', 2.5)");
        QStringList seen;
        for (const NameDetails& d : testStore().nameDetails())
            seen << QStringLiteral("%1|%2|%3").arg(d.group).arg(d.tickets).arg(d.ticketsValid);
        // Fields are group, tickets and valid. old has no group and one valid ticket; 'x', 0 and
        // 2.5 read as one invalid ticket; empty and null groups both show empty.
        QCOMPARE(seen,
                 QStringList({"|1|1", "市场部|3|1", "|1|0", "|1|0", "研发部|1000|1", "g|1|0"}));
        const qint64 id = env.scalar("select id from tb_Name where Title = 'a'").toLongLong();
        // An empty group is stored as NULL, and the ticket count as an integer, as typeof shows.
        QVERIFY(testStore().updateNameGroup(id, QString()).ok);
        QVERIFY(testStore().updateNameTickets(id, 7).ok);
        QCOMPARE(env.scalar("select ifnull(GroupName, 'NULL') || '/' || Tickets || typeof(Tickets)"
                            " from tb_Name where id = " +
                            QString::number(id)),
                 QStringLiteral("NULL/7integer"));
        // The participant list's statement stays as every client knows it.
        QCOMPARE(testStore().participants(false).size(), 6);
    }

    void aBatchStoresGroupAndTickets() {
        TestEnv env;
        struct Row {
            QString title, group;
            std::optional<int> tickets;
        };
        // Empty groups and missing ticket counts are mixed with given ones, so both ways of
        // storing each field are covered.
        const QList<Row> rows = {{"张伟", "市场部", 2},
                                 {"李娜", "", std::nullopt},
                                 {"王芳", "研发部", std::nullopt},
                                 {"赵磊", "", 5}};
        // runNameBatch calls the lambda once for each row index, and add's result decides whether
        // the row counts as stored.
        const RunResult r =
            runNameBatch(testStore(), rows.size(), {}, [&](NameBatchWriter& w, qint64 i) {
                if (w.add(rows[i].title, rows[i].group, rows[i].tickets))
                    ++w.counts().stored;
            });
        QVERIFY(r.complete);
        QCOMPARE(r.counts.stored, 4);
        // Empty groups and missing counts become NULL, while given counts are stored as integers.
        QCOMPARE(env.column("select Title || '/' || ifnull(GroupName, 'NULL') || '/' || "
                            "ifnull(Tickets, 'NULL') || typeof(Tickets) from tb_Name order by id"),
                 QStringList({"张伟/市场部/2integer", "李娜/NULL/NULLnull", "王芳/研发部/NULLnull",
                              "赵磊/NULL/5integer"}));
    }

    void aFailingStatementReportsItsError() {
        TestEnv env;
        // With tb_Prize dropped, the first statement that touches it fails, and the result carries
        // SQLite's message.
        env.exec(QStringLiteral("drop table tb_Prize"));
        const StatementResult r = testStore().deleteAllPrizesAndWinners();
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains("no such table: tb_Prize"), qPrintable(r.error));
    }
};

// Creates a core application without a GUI for the tests to run in.
QTEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"
