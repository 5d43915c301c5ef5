/*
 * Tests the prize and name database helpers: the exact SQL each one sends, its effect on the
 * tb_Prize and tb_Name tables, and how LoadPrizeGrid fills a nine-column adapter. Statements
 * installs a statement observer for its own lifetime, so a test sees every statement sent in
 * between. Data-driven tests wrap each helper in a std::function<bool()>, so one test body can run
 * any of them and check both the success flag and the dialog log.
 */
#include "TestSupport.h"

#include "data/LuckyHelper.h"
#include "data/SqliteHelper.h"
#include "util/AppError.h"
#include "util/Dialogs.h"
#include "util/uVirtualTreeHelper.h"

#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <functional>
#include <memory>

// Lets std::function<bool()> be stored in QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(std::function<bool()>)

namespace {

// Every statement sent while alive.
struct Statements {
    QStringList sent;
    Statements() {
        // The observer captures this, so the destructor removes it before the object goes away.
        SetStatementObserver([this](const QString& sql) { sent << sql; });
    }
    ~Statements() { SetStatementObserver(nullptr); }
};

// The prize list's nine cells.
struct PrizeGrid {
    QTableView view;
    std::unique_ptr<TVirtualTreeAdapter> adapter;
    // Nine columns captioned "0" to "8", each 50 wide, with column 1 hidden; the row checks show
    // that column holds the prize id.
    PrizeGrid() {
        adapter = std::make_unique<TVirtualTreeAdapter>(&view, true);
        adapter->BeginUpdate();
        for (int c = 0; c < 9; ++c)
            adapter->AddColumn(QString::number(c), 50, c != 1);
        adapter->EndUpdate();
    }
    QStringList row(int r) const {
        QStringList out;
        for (int c = 0; c < 9; ++c)
            out << adapter->GetCell(c, r);
        return out;
    }
};

} // namespace

class TestLuckyHelper : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Values are put into the statement as given, so callers pass names already quoted and with
    // doubled apostrophes; every statement ends in CRLF.
    void statementsAreExact_data() {
        QTest::addColumn<std::function<bool()>>("operation");
        QTest::addColumn<QString>("statement");
        QTest::newRow("DeletePrize") << std::function<bool()>([] { return DeletePrize("12"); })
                                     << " delete from tb_Prize \r\n where id =12\r\n";
        QTest::newRow("ClearPrizeWinners")
            << std::function<bool()>([] { return ClearPrizeWinners("12"); })
            << " update tb_Name \r\n set PrizeID = null \r\n where PrizeID =12\r\n";
        QTest::newRow("DeleteAllPrizes") << std::function<bool()>([] { return DeleteAllPrizes(); })
                                         << " delete from tb_Prize \r\n";
        QTest::newRow("ClearAllWinners") << std::function<bool()>([] { return ClearAllWinners(); })
                                         << " update tb_Name \r\n set PrizeID = null \r\n";
        QTest::newRow("AddName") << std::function<bool()>([] { return AddName("'it''s'"); })
                                 << " insert into tb_Name(Title) \r\n values('it''s')\r\n";
        QTest::newRow("UpdateName")
            << std::function<bool()>([] { return UpdateName("7", "'Tom'"); })
            << " update tb_Name set \r\n Title ='Tom'\r\n where id =7\r\n";
        QTest::newRow("DeleteName") << std::function<bool()>([] { return DeleteName("7"); })
                                    << " delete from tb_Name \r\n where id =7\r\n";
        QTest::newRow("DeleteAllNames") << std::function<bool()>([] { return DeleteAllNames(); })
                                        << " delete from tb_Name \r\n";
        // NameExists lower-cases only the ASCII letters, leaves the other letter as it is and
        // doubles the apostrophe; it is negated because the empty table holds no match.
        QTest::newRow("NameExists")
            << std::function<bool()>([] { return !NameExists(QStringLiteral("TOM's Ä")); })
            << " select Title\r\n from tb_Name\r\n where Lower(Title) = 'tom''s Ä'\r\n";
    }
    void statementsAreExact() {
        QFETCH(std::function<bool()>, operation);
        QFETCH(QString, statement);
        TestEnv env;
        Statements s;
        QVERIFY(operation());
        QCOMPARE(s.sent, QStringList({statement}));
        // A successful statement shows no dialog.
        QCOMPARE(Dialogs::Script::Log().size(), 0);
    }

    void loadPrizeGridStatementAndCells() {
        TestEnv env;
        const QString a = env.addPrize(QStringLiteral("三等奖"), 3, 2, 9, QStringLiteral("杯子"),
                                       QStringLiteral("cup.jpg"));
        const QString b = env.addPrize(QStringLiteral("一等奖"), 1, 1, 2);
        const QString c = env.addPrize(QStringLiteral("二等奖"), 2, 1, 5, QStringLiteral("书"));
        // Ann and Bob point at prize a, and Cy at prize c.
        env.addNames({"Ann", "Bob", "Cy"});
        env.exec(
            QStringLiteral("update tb_Name set PrizeID = %1 where Title in ('Ann', 'Bob')").arg(a));
        env.exec(QStringLiteral("update tb_Name set PrizeID = %1 where Title = 'Cy'").arg(c));

        PrizeGrid g;
        Statements s;
        LoadPrizeGrid(g.adapter.get());
        // LoadPrizeGrid sends exactly one query, ordered by sort ascending.
        QCOMPARE(s.sent,
                 QStringList({" select * \r\n from vb_Prize_HadNum \r\n order by sort asc \r\n"}));
        QCOMPARE(g.adapter->GetRowCount(), 3);
        // Cell 5 counts the entries pointing at the prize: 0 for b, 1 for c and 2 for a.
        QCOMPARE(g.row(0), QStringList({"1", b, "一等奖", "1", "1", "0", "", "", "2"}));
        QCOMPARE(g.row(1), QStringList({"2", c, "二等奖", "2", "1", "1", "书", "", "5"}));
        QCOMPARE(g.row(2), QStringList({"3", a, "三等奖", "3", "2", "2", "杯子", "cup.jpg", "9"}));

        // Once every winner is cleared, a reload shows 0 in cell 5 of every row.
        QVERIFY(ClearAllWinners());
        LoadPrizeGrid(g.adapter.get());
        for (int r = 0; r < 3; ++r)
            QCOMPARE(g.adapter->GetCell(5, r), QStringLiteral("0"));
    }

    void loadPrizeGridRepaintsOnceAndKeepsTheColumns() {
        TestEnv env;
        env.addPrize(QStringLiteral("P"), 1, 1, 1);
        PrizeGrid g;
        g.view.show();
        QSignalSpy resets(g.view.model(), &QAbstractItemModel::modelReset);
        QSignalSpy changed(g.view.model(), &QAbstractItemModel::dataChanged);
        LoadPrizeGrid(g.adapter.get());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(resets.count(), 2); // Clear, then the filled bracket
        QVERIFY(g.view.isColumnHidden(1));
        QCOMPARE(g.view.model()->rowCount(), 1);
    }

    // The four empty rows are removed even though the query returns nothing.
    void loadPrizeGridWithNoPrizesEmptiesTheGrid() {
        TestEnv env;
        PrizeGrid g;
        g.adapter->AddRows(4);
        LoadPrizeGrid(g.adapter.get());
        QCOMPARE(g.adapter->GetRowCount(), 0);
    }

    void aFailingQueryLeavesTheGridAsItWas() {
        TestEnv env;
        env.addPrize(QStringLiteral("P"), 1, 1, 1);
        PrizeGrid g;
        LoadPrizeGrid(g.adapter.get());
        env.exec(QStringLiteral("drop view vb_Prize_HadNum"));
        // The query error throws an AppError before the grid is touched, so the earlier content
        // stays.
        QVERIFY_THROWS_EXCEPTION(AppError, LoadPrizeGrid(g.adapter.get()));
        QCOMPARE(g.adapter->GetRowCount(), 1);
        QCOMPARE(g.adapter->GetCell(2, 0), QStringLiteral("P"));
    }

    // The replacement view lacks one of the columns LoadPrizeGrid reads, so the load fails after
    // the query has run.
    void aValueMissingPartWayLeavesAUsableGrid() {
        TestEnv env;
        env.addPrize(QStringLiteral("P"), 1, 1, 1);
        env.exec(QStringLiteral("drop view vb_Prize_HadNum"));
        env.exec(QStringLiteral("create view vb_Prize_HadNum as select id, Title, AllNum, PerNum, "
                                "0 as HadNum, PrizeTitle, Sort from tb_Prize")); // no PicName
        PrizeGrid g;
        g.view.show();
        QVERIFY_THROWS_EXCEPTION(AppError, LoadPrizeGrid(g.adapter.get()));
        QCOMPARE(g.adapter->GetRowCount(), 0); // no half-filled rows without ids
        QCOMPARE(g.view.model()->rowCount(), 0);
        // The update bracket was closed: rows added now reach the view at once.
        QSignalSpy inserted(g.view.model(), &QAbstractItemModel::rowsInserted);
        g.adapter->AddRows(1);
        QCOMPARE(inserted.count(), 1);
    }

    void deleteAndClearEffects() {
        TestEnv env;
        const QString a = env.addPrize(QStringLiteral("A"), 1, 1, 1);
        const QString b = env.addPrize(QStringLiteral("B"), 1, 1, 2);
        env.addNames({"n1", "n2", "n3"});
        env.exec(QStringLiteral("update tb_Name set PrizeID = %1 where Title = 'n1'").arg(a));
        env.exec(QStringLiteral("update tb_Name set PrizeID = %1 where Title = 'n2'").arg(b));
        // An empty-text PrizeID differs from null; ClearPrizeWinners leaves it alone, while
        // ClearAllWinners nulls it.
        env.exec(QStringLiteral("update tb_Name set PrizeID = '' where Title = 'n3'"));

        QVERIFY(ClearPrizeWinners(a)); // other prizes' winners stay
        QCOMPARE(env.column("select ifnull(PrizeID, 'NULL') from tb_Name order by id"),
                 QStringList({"NULL", b, ""}));
        // Deleting a prize leaves its winners' PrizeID untouched in tb_Name.
        QVERIFY(DeletePrize(a));
        QCOMPARE(env.column("select Title from tb_Prize"), QStringList({"B"}));
        QVERIFY(DeleteAllPrizes()); // entries keep their PrizeID
        QCOMPARE(env.column("select count(*) from tb_Prize"), QStringList({"0"}));
        QCOMPARE(env.column("select ifnull(PrizeID, 'NULL') from tb_Name order by id"),
                 QStringList({"NULL", b, ""}));
        QVERIFY(ClearAllWinners()); // also the empty-text PrizeID
        QCOMPARE(env.column("select count(*) from tb_Name where PrizeID is null"),
                 QStringList({"3"}));
        QVERIFY(DeletePrize("999")); // matching nothing is a success
    }

    // AddName stores the quoted literal, so the table holds it's.
    void nameOperations() {
        TestEnv env;
        QVERIFY(AddName(QStringLiteral("'it''s'")));
        QCOMPARE(env.column("select Title from tb_Name"), QStringList({"it's"}));
        QVERIFY(AddName(QStringLiteral("'Tom'")));
        // NameExists matches the whole title without regard to letter case, so "to" does not match
        // "Tom".
        QVERIFY(NameExists(QStringLiteral("tom")));
        QVERIFY(NameExists(QStringLiteral("IT'S")));
        QVERIFY(!NameExists(QStringLiteral("to")));
        const QString tom = env.scalar("select id from tb_Name where Title = 'Tom'");
        QVERIFY(UpdateName(tom, QStringLiteral("'Tim'")));
        QCOMPARE(env.column("select Title from tb_Name order by id"), QStringList({"it's", "Tim"}));
        QVERIFY(DeleteName(tom));
        QCOMPARE(env.column("select Title from tb_Name"), QStringList({"it's"}));
        QVERIFY(DeleteAllNames());
        QCOMPARE(env.column("select count(*) from tb_Name"), QStringList({"0"}));
    }

    // An empty id makes these helpers return true without sending anything.
    void anEmptyIdSendsNoStatement_data() {
        QTest::addColumn<std::function<bool()>>("operation");
        QTest::newRow("DeletePrize") << std::function<bool()>([] { return DeletePrize(""); });
        QTest::newRow("ClearPrizeWinners")
            << std::function<bool()>([] { return ClearPrizeWinners(""); });
        QTest::newRow("UpdateName") << std::function<bool()>([] { return UpdateName("", "'x'"); });
        QTest::newRow("DeleteName") << std::function<bool()>([] { return DeleteName(""); });
    }
    void anEmptyIdSendsNoStatement() {
        QFETCH(std::function<bool()>, operation);
        TestEnv env;
        Statements s;
        QVERIFY(operation());
        QCOMPARE(s.sent, QStringList());
        QCOMPARE(Dialogs::Script::Log().size(), 0);
    }

    // When the statement fails, the helper returns false instead of throwing.
    void aFailingStatementReturnsFalse() {
        TestEnv env;
        env.exec(QStringLiteral("drop table tb_Prize"));
        QVERIFY(!DeleteAllPrizes());
        QCOMPARE(Dialogs::Script::Log().size(), 1); // shown by the statement runner
    }
};

// Builds the application object and runs every private slot; the moc include serves the Q_OBJECT
// class declared in this file.
QTEST_MAIN(TestLuckyHelper)
#include "test_luckyhelper.moc"
