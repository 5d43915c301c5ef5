#include "CoreTestSupport.h"

#include "core/store/Database.h"
#include "core/store/Store.h"
#include "core/support/AppError.h"

#include <QTest>
#include <functional>
#include <memory>

Q_DECLARE_METATYPE(std::function<bool()>)

using namespace Store;

namespace {

// Every statement sent while alive.
struct Statements {
    QStringList sent;
    Statements() {
        setStatementObserver([this](const QString& sql) { sent << sql; });
    }
    ~Statements() { setStatementObserver(nullptr); }
};

} // namespace

class TestStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void statementsAreExact_data() {
        QTest::addColumn<std::function<bool()>>("operation");
        QTest::addColumn<QString>("statement");
        QTest::newRow("DeletePrize") << std::function<bool()>([] { return deletePrize(12).ok; })
                                     << " delete from tb_Prize \r\n where id =12\r\n";
        QTest::newRow("ClearPrizeWinners")
            << std::function<bool()>([] { return clearPrizeWinners(12).ok; })
            << " update tb_Name \r\n set PrizeID = null \r\n where PrizeID =12\r\n";
        QTest::newRow("DeleteAllPrizes")
            << std::function<bool()>([] { return deleteAllPrizes().ok; })
            << " delete from tb_Prize \r\n";
        QTest::newRow("ClearAllWinners")
            << std::function<bool()>([] { return clearAllWinners().ok; })
            << " update tb_Name \r\n set PrizeID = null \r\n";
        QTest::newRow("AddName") << std::function<bool()>([] { return addName("it's").ok; })
                                 << " insert into tb_Name(Title) \r\n values('it''s')\r\n";
        QTest::newRow("UpdateName") << std::function<bool()>([] { return updateName(7, "Tom").ok; })
                                    << " update tb_Name set \r\n Title ='Tom'\r\n where id =7\r\n";
        QTest::newRow("DeleteName") << std::function<bool()>([] { return deleteName(7).ok; })
                                    << " delete from tb_Name \r\n where id =7\r\n";
        QTest::newRow("DeleteAllNames") << std::function<bool()>([] { return deleteAllNames().ok; })
                                        << " delete from tb_Name \r\n";
        QTest::newRow("NameExists")
            << std::function<bool()>([] { return !nameExists(QStringLiteral("TOM's Ä")); })
            << " select Title\r\n from tb_Name\r\n where Lower(Title) = 'tom''s Ä'\r\n";
    }
    void statementsAreExact() {
        QFETCH(std::function<bool()>, operation);
        QFETCH(QString, statement);
        TestEnv env;
        Statements s;
        QVERIFY(operation());
        QCOMPARE(s.sent, QStringList({statement}));
    }

    void prizesInListOrderWithTheirTexts() {
        TestEnv env;
        const QString a = env.addPrize(QStringLiteral("三等奖"), 3, 2, 9, QStringLiteral("杯子"),
                                       QStringLiteral("cup.jpg"));
        const QString b = env.addPrize(QStringLiteral("一等奖"), 1, 1, 2);
        const QString c = env.addPrize(QStringLiteral("二等奖"), 2, 1, 5, QStringLiteral("书"));
        env.addNames({"Ann", "Bob", "Cy"});
        env.exec(
            QStringLiteral("update tb_Name set PrizeID = %1 where Title in ('Ann', 'Bob')").arg(a));
        env.exec(QStringLiteral("update tb_Name set PrizeID = %1 where Title = 'Cy'").arg(c));

        Statements s;
        const QList<Prize> list = prizes();
        QCOMPARE(s.sent,
                 QStringList({" select * \r\n from vb_Prize_HadNum \r\n order by sort asc \r\n"}));
        auto texts = [](const Prize& p) {
            return QStringList{p.idText, p.title,      p.allNum,  p.perNum,
                               p.hadNum, p.prizeTitle, p.picName, p.sort};
        };
        QCOMPARE(list.size(), 3);
        QCOMPARE(texts(list[0]), QStringList({b, "一等奖", "1", "1", "0", "", "", "2"}));
        QCOMPARE(texts(list[1]), QStringList({c, "二等奖", "2", "1", "1", "书", "", "5"}));
        QCOMPARE(texts(list[2]), QStringList({a, "三等奖", "3", "2", "2", "杯子", "cup.jpg", "9"}));
        QCOMPARE(list[2].id, a.toLongLong());

        QVERIFY(clearAllWinners().ok);
        for (const Prize& p : prizes())
            QCOMPARE(p.hadNum, QStringLiteral("0"));
    }

    void aPrizeQueryThatFailsThrows() {
        TestEnv env;
        env.addPrize(QStringLiteral("P"), 1, 1, 1);
        env.exec(QStringLiteral("drop view vb_Prize_HadNum"));
        env.exec(QStringLiteral("create view vb_Prize_HadNum as select id, Title, AllNum, PerNum, "
                                "0 as HadNum, PrizeTitle, Sort from tb_Prize")); // no PicName
        QVERIFY_THROWS_EXCEPTION(AppError, prizes());
        env.exec(QStringLiteral("drop view vb_Prize_HadNum"));
        QVERIFY_THROWS_EXCEPTION(AppError, prizes());
    }

    void prizeEditorStatements() {
        TestEnv env;
        Statements s;
        QVERIFY(addPrize(PrizeInput{"It's", 10, 3, "杯", "a.png"}).ok);
        QVERIFY(addPrize(PrizeInput{"B", 1, 1, "", ""}).ok);
        QCOMPARE(s.sent.mid(0, 2),
                 QStringList({"select max(Sort)  from tb_Prize",
                              " insert into tb_Prize(Title, AllNum, PerNum, PrizeTitle, PicName, "
                              "Sort) \r\n values('It''s', 10, 3, '杯', 'a.png', 1) \r\n"}));
        QCOMPARE(env.column("select Sort from tb_Prize order by id"), QStringList({"1", "2"}));
        const qint64 id = env.scalar("select id from tb_Prize where Title = 'B'").toLongLong();
        s.sent.clear();
        QVERIFY(updatePrize(id, PrizeInput{"C", 4, 2, "x", ""}).ok);
        QCOMPARE(s.sent, QStringList({" update tb_Prize set \r\n Title ='C',\r\n AllNum =4,\r\n "
                                      "PerNum =2,\r\n PrizeTitle ='x',\r\n PicName =''\r\n "
                                      "where id =" +
                                      QString::number(id) + "\r\n"}));
    }

    void drawStatements() {
        TestEnv env;
        const QString id = env.addPrize("P", 2, 1, 1);
        env.addNames({"O'Neil", "B"});
        Statements s;
        const RoundRecord round = recordRound(id, {"O'Neil", "nobody"});
        QVERIFY(round.result.ok);
        QCOMPARE(round.recorded, QStringList({"O'Neil"}));
        QCOMPARE(round.placesLeft, 2);
        QCOMPARE(s.sent, QStringList({"BEGIN IMMEDIATE",
                                      " select AllNum, HadNum \r\n from vb_Prize_HadNum \r\n"
                                      " where id =" +
                                          id + "\r\n",
                                      " update tb_Name \r\n set PrizeID = " + id +
                                          "\r\n where Title ='O''Neil'\r\n",
                                      " update tb_Name \r\n set PrizeID = " + id +
                                          "\r\n where Title ='nobody'\r\n",
                                      "COMMIT"}));
        s.sent.clear();
        QCOMPARE(candidates(true), QStringList({"B"}));
        QCOMPARE(candidates(false).size(), 2);
        QCOMPARE(s.sent.first(), " select * \r\n from tb_Name \r\n where PrizeID is null or "
                                 "PrizeID = '' \r\n order by random() \r\n");
        s.sent.clear();
        QVERIFY(nextPrize("asc").has_value());
        QCOMPARE(s.sent, QStringList({" select * \r\n from vb_Prize_HadNum \r\n where AllNum > "
                                      "HadNum \r\n order by Sort asc\r\n limit 1 \r\n"}));
    }

    void deleteAndClearEffects() {
        TestEnv env;
        const QString a = env.addPrize(QStringLiteral("A"), 1, 1, 1);
        const QString b = env.addPrize(QStringLiteral("B"), 1, 1, 2);
        env.addNames({"n1", "n2", "n3"});
        env.exec(QStringLiteral("update tb_Name set PrizeID = %1 where Title = 'n1'").arg(a));
        env.exec(QStringLiteral("update tb_Name set PrizeID = %1 where Title = 'n2'").arg(b));
        env.exec(QStringLiteral("update tb_Name set PrizeID = '' where Title = 'n3'"));

        QVERIFY(clearPrizeWinners(a.toLongLong()).ok); // other prizes' winners stay
        QCOMPARE(env.column("select ifnull(PrizeID, 'NULL') from tb_Name order by id"),
                 QStringList({"NULL", b, ""}));
        QVERIFY(deletePrize(a.toLongLong()).ok);
        QCOMPARE(env.column("select Title from tb_Prize"), QStringList({"B"}));
        QVERIFY(deleteAllPrizes().ok); // entries keep their PrizeID
        QCOMPARE(env.column("select count(*) from tb_Prize"), QStringList({"0"}));
        QCOMPARE(env.column("select ifnull(PrizeID, 'NULL') from tb_Name order by id"),
                 QStringList({"NULL", b, ""}));
        QVERIFY(clearAllWinners().ok); // also the empty-text PrizeID
        QCOMPARE(env.column("select count(*) from tb_Name where PrizeID is null"),
                 QStringList({"3"}));
        QVERIFY(deletePrize(999).ok); // matching nothing is a success
    }

    void nameOperations() {
        TestEnv env;
        QVERIFY(addName(QStringLiteral("it's")).ok);
        QCOMPARE(env.column("select Title from tb_Name"), QStringList({"it's"}));
        QVERIFY(addName(QStringLiteral("Tom")).ok);
        QVERIFY(nameExists(QStringLiteral("tom")));
        QVERIFY(nameExists(QStringLiteral("IT'S")));
        QVERIFY(!nameExists(QStringLiteral("to")));
        const QString tom = env.scalar("select id from tb_Name where Title = 'Tom'");
        QVERIFY(updateName(tom.toLongLong(), QStringLiteral("Tim")).ok);
        QCOMPARE(env.column("select Title from tb_Name order by id"), QStringList({"it's", "Tim"}));
        QVERIFY(deleteName(tom.toLongLong()).ok);
        QCOMPARE(env.column("select Title from tb_Name"), QStringList({"it's"}));
        QVERIFY(deleteAllNames().ok);
        QCOMPARE(env.column("select count(*) from tb_Name"), QStringList({"0"}));
    }

    void idsFromListCells_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");
        QTest::newRow("id") << "12" << true;
        QTest::newRow("never stored") << "" << false;
        QTest::newRow("not a number") << "1 or 1=1" << false;
    }
    void idsFromListCells() {
        QFETCH(QString, text);
        QFETCH(bool, stored);
        QCOMPARE(parseId(text).has_value(), stored);
    }

    void aFailingStatementReportsItsError() {
        TestEnv env;
        env.exec(QStringLiteral("drop table tb_Prize"));
        const StatementResult r = deleteAllPrizes();
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains("no such table: tb_Prize"), qPrintable(r.error));
    }
};

QTEST_GUILESS_MAIN(TestStore)
#include "test_store.moc"
