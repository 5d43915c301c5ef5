/*
 * Runs each action whose Yes destroys data against one small data set. It checks that the action
 * asks exactly one question, defaults it to No, and changes nothing when no Yes is queued. Each
 * data row names the window, the object name of the control that fires the action, and the opening
 * of the expected question. The test opens that window through AppRoot, selects the first row
 * where a selection is needed, clicks, and compares three counts taken before and after.
 */
#include "TestSupport.h"

#include "app/AppRoot.h"
#include "ui/common/Dialogs.h"
#include "ui/common/GridAdapter.h"
#include "ui/draw/DrawScreen.h"
#include "ui/names/NameListWindow.h"
#include "ui/prizes/PrizeListDialog.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

using Dialogs::Kind;

// Every question whose Yes destroys data offers No as its default, so a
// stray Enter or Space keeps the data; answered No, nothing changes.
class TestDestructiveQuestions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void destroyingQuestionsDefaultToNo_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("question");
        // Question texts are matched as prefixes, since some go on with the name of the selected
        // row.
        QTest::newRow("重新开始抽奖") << "draw"
                                      << "NPrizeAgain"
                                      << "执行此操作将清除所有中奖记录，且不能恢复！是否继续执行？";
        QTest::newRow("名单：删除") << "names"
                                    << "btnDelete"
                                    << "删除后不能恢复，是否确定删除：";
        QTest::newRow("清空全部名单") << "names"
                                      << "btnClean"
                                      << "将清空全部名单，且不能恢复，是否继续清空？";
        QTest::newRow("名单：清空中奖记录") << "names"
                                            << "btnCleanAllLucky"
                                            << "将清空全部中奖记录，且不能恢复，是否继续清空？";
        // The void action lives in the winners view of the participant window, which is opened
        // first with btnLucky.
        QTest::newRow("作废重抽") << "winners"
                                  << "btnVoidLucky"
                                  << "确定作废“";
        QTest::newRow("奖项：删除")
            << "prizes"
            << "btnDelete"
            << "删除奖项的同时删除该奖项的中奖记录，且不能恢复，是否确定删除：";
        QTest::newRow("只清空全部中奖记录") << "prizes"
                                            << "btnCleanLucky"
                                            << "将清空全部中奖记录，且不能恢复，是否继续清空？";
        QTest::newRow("清空全部奖项和中奖记录")
            << "prizes"
            << "btnCleanAll"
            << "将清空全部奖项和中奖记录，且不能恢复，是否继续清空？";
    }
    void destroyingQuestionsDefaultToNo() {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, question);
        UiTestEnv env;
        const QString id = env.addPrize("一等奖", 2, 1, 1);
        env.addNames({"张三", "李四", "王五"});
        // One participant is made a winner, so every clearing action has a winner it could lose.
        env.exec("update tb_Name set PrizeID = " + id + " where Title = '张三'");
        AppRoot root(AppRoot::Start::Now);
        // Participants, winners and prizes, returned as one column of three counts and read before
        // and after the click.
        const auto state = [&] {
            return env.column("select count(*) from tb_Name union all "
                              "select count(*) from tb_Name where PrizeID is not null union all "
                              "select count(*) from tb_Prize");
        };
        const QStringList before = state();
        // Dialogs raised while the windows were built are dropped, so the log holds only what the
        // click asked.
        Dialogs::Script::clear();

        if (window == "draw") {
            child<QAction>(*root.drawScreen(), qPrintable(control))->trigger();
        } else if (window == "prizes") {
            PrizeListDialog& prizes = *root.prizeList();
            prizes.show();
            // The first row is selected so that delete and void have a target.
            prizes.adapter()->selectRow(0, true);
            child<QPushButton>(prizes, qPrintable(control))->click();
        } else {
            NameListWindow& names = *root.nameList();
            names.show();
            if (window == "winners")
                child<QPushButton>(names, "btnLucky")->click();
            names.adapter()->selectRow(0, true);
            child<QPushButton>(names, qPrintable(control))->click();
        }

        const QList<Dialogs::Asked> asked = Dialogs::Script::log();
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked[0].kind, Kind::Question);
        QVERIFY2(asked[0].text.startsWith(question), qPrintable(asked[0].text));
        QVERIFY(asked[0].defaultNo);
        // No Yes was queued, so the question was not answered Yes, and all three counts must
        // match.
        QCOMPARE(state(), before);
    }
};

QTEST_MAIN(TestDestructiveQuestions)
#include "test_destructivequestions.moc"
