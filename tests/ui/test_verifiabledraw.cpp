#include "TestSupport.h"

#include "app/AppRoot.h"
#include "core/settings/Settings.h"
#include "core/store/Store.h"
#include "core/support/RandomSource.h"
#include "core/verify/ProofChecker.h"
#include "core/verify/VerifiableSession.h"
#include "ui/common/AutoLabel.h"
#include "ui/common/Dialogs.h"
#include "ui/common/GridAdapter.h"
#include "ui/draw/CommitmentDialog.h"
#include "ui/draw/DrawScreen.h"
#include "ui/names/NameListWindow.h"
#include "ui/prizes/PrizeListDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <memory>

namespace {

using Dialogs::Kind;

void space(DrawScreen& frm) {
    QTest::keyClick(&frm, Qt::Key_Space);
}

QString status(DrawScreen& frm) {
    return child<AutoLabel>(frm, "lblCurrentPrize")->rawText();
}

// The winners the commitment gives for the next draw of the prize, worked
// out by a session of its own from the data file alone.
QStringList expectedWinners(qint64 prizeId, int announced) {
    VerifiableSession probe(testStore());
    probe.resume();
    return VerifiableSession::nextDraw(probe.state(), prizeId, announced).winners;
}

// One round: start, let the names roll, stop. The screen's centre then holds
// exactly the draw's winners in the order the commitment gives them.
void drawRound(DrawScreen& frm, qint64 prizeId, int count) {
    QCOMPARE(frm.state(), DrawState::Ready);
    if (!QString(status(frm)).contains(QStringLiteral("准备")))
        space(frm); // the last round's winners are up: the next round comes on
    space(frm);
    QCOMPARE(frm.state(), DrawState::Rolling);
    // Asked once the round runs: its start records the prizes as they are.
    const QStringList expected = expectedWinners(prizeId, count);
    QCOMPARE(expected.size(), count);
    const int ticks = frm.session().tickCount();
    QTRY_VERIFY_WITH_TIMEOUT(frm.session().tickCount() > ticks, 3000);
    space(frm);
    QCOMPARE(frm.session().picks(), expected);
    QStringList shown = child<AutoLabel>(frm, "lblLucky")
                            ->rawText()
                            .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (AutoLabel* l : frm.findChildren<AutoLabel*>(QRegularExpression("^lblLucky\\d+$")))
        if (l->isVisible())
            shown += l->rawText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(QSet<QString>(shown.begin(), shown.end()),
             QSet<QString>(expected.begin(), expected.end()));
}

// Opens "公证抽奖…" and, in the window "抽奖承诺", enters the audience's
// number and locks it in; an empty number just closes the window.
void openCommitment(DrawScreen& frm, const QString& entropy) {
    ModalDriver<CommitmentDialog> driver([entropy](CommitmentDialog* d) {
        if (entropy.isEmpty()) {
            d->reject();
            return;
        }
        QTest::keyClicks(child<QLineEdit>(*d, "edtEntropy"), entropy);
        child<QPushButton>(*d, "btnConfirm")->click();
    });
    child<QAction>(frm, "NVerifyDraw")->trigger();
    QVERIFY(driver.shown());
}

} // namespace

// The verifiable draw run from the draw screen's menu, as an operator runs it.
class TestVerifiableDraw : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { RandomSource::seed(20261213); }

    // Commit, confirm, three rounds, a void and its replacement, a restart of
    // the program, a prize added, publish: the proof checks out, and every
    // round showed the winners the commitment gives.
    void aWholeEventFromTheMenu() {
        UiTestEnv env;
        env.writeConfig("[Main]\nPrizeSort=asc\nNotAllowRepeat=1\n");
        QStringList names;
        for (int i = 1; i <= 12; ++i)
            names << QStringLiteral("嘉宾%1").arg(i, 2, 10, QLatin1Char('0'));
        env.addNames(names);
        env.exec("update tb_Name set Tickets = 5 where Title = '嘉宾03'");
        env.exec("update tb_Name set Tickets = 2 where Title in ('嘉宾04', '嘉宾05')");
        const qint64 first = env.addPrize("一等奖", 3, 3, 1).toLongLong();
        const qint64 second = env.addPrize("二等奖", 4, 2, 2).toLongLong();

        auto root = std::make_unique<AppRoot>();
        DrawScreen* frm = root->drawScreen();
        frm->show();
        frm->resize(1280, 800);
        QVERIFY(!child<QAction>(*frm, "NPublishProof")->isEnabled());

        // Committed but not confirmed: no round starts.
        openCommitment(*frm, QString());
        VerifiableSession& verify = const_cast<DrawSession&>(frm->session()).verifiable();
        QVERIFY(verify.open());
        QVERIFY(!verify.confirmed());
        QVERIFY(child<QAction>(*frm, "NPublishProof")->isEnabled());
        space(*frm);
        QCOMPARE(frm->state(), DrawState::Ready);
        QVERIFY(status(*frm).endsWith(QStringLiteral("　公证抽奖 ") + verify.shortCode() +
                                      QStringLiteral("（待确认）")));
        space(*frm);
        QCOMPARE(frm->state(), DrawState::Ready);
        QCOMPARE(Dialogs::Script::texts(Kind::Error),
                 QStringList{QStringLiteral(
                     "公证抽奖的承诺还没有确认：请先在右键菜单“公证抽奖…”中输入现场随机数，"
                     "再点击“确认并锁定”。")});
        QVERIFY(status(*frm).startsWith(QStringLiteral("准备抽取 一等奖")));
        Dialogs::Script::clear();

        openCommitment(*frm, QStringLiteral("7 3 9 1"));
        QVERIFY(verify.confirmed());
        QCOMPARE(status(*frm),
                 QStringLiteral("准备抽取 一等奖，本轮抽取 3 名（第1轮 / 总1轮，已抽0名 / 共 "
                                "3名）　公证抽奖 ") +
                     verify.shortCode() + QStringLiteral(" · 第 1 次抽取"));

        drawRound(*frm, first, 3);
        drawRound(*frm, second, 2);
        QVERIFY(status(*frm).endsWith(QStringLiteral(" · 第 2 次抽取"))); // the draw shown
        space(*frm);
        QVERIFY(status(*frm).endsWith(QStringLiteral(" · 第 3 次抽取"))); // the next one
        drawRound(*frm, second, 2);

        // A restart would take away winners the proof counts.
        child<QAction>(*frm, "NPrizeAgain")->trigger();
        QCOMPARE(Dialogs::Script::texts(Kind::Error),
                 QStringList{Store::clearRefusedWhileVerifying()});
        QVERIFY(Dialogs::Script::texts(Kind::Question).isEmpty());
        QCOMPARE(env.scalar("select count(*) from tb_Name where PrizeID is not null"),
                 QStringLiteral("7"));
        Dialogs::Script::clear();

        // Nor may one person win twice while the proof says otherwise.
        PrizeListDialog& prizes = *root->prizeList();
        prizes.show();
        child<QCheckBox>(prizes, "chkNotAllowRepeat")->click();
        QVERIFY(child<QCheckBox>(prizes, "chkNotAllowRepeat")->isChecked());
        QCOMPARE(Dialogs::Script::texts(Kind::Error),
                 QStringList{QStringLiteral("公证抽奖进行中，“限制每人只能中奖一次”不能取消。"
                                            "请先在抽奖界面的右键菜单中选择“公布抽奖证明…”。")});
        QVERIFY(Settings::readBool(Settings::NotAllowRepeat, Settings::Reader::DrawScreen));
        prizes.hide();
        Dialogs::Script::clear();

        // A void in the participant list, then its replacement.
        NameListWindow& list = *root->nameList();
        list.show();
        // The list is locked: a participant cannot be deleted.
        list.adapter()->selectRow(0, true);
        Dialogs::Script::answerYes(true);
        child<QPushButton>(list, "btnDelete")->click();
        // "参选人没有删除" or, for a winner, "中奖者没有删除"; then why and what to do.
        const QStringList refused = Dialogs::Script::texts(Kind::Error);
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused[0].endsWith(
                     QStringLiteral("没有删除。公证抽奖进行中，名单已锁定。请先在抽奖界面"
                                    "的右键菜单中选择“公布抽奖证明…”，再修改名单。")),
                 qPrintable(refused[0]));
        QCOMPARE(env.scalar("select count(*) from tb_Name"), QStringLiteral("12"));
        Dialogs::Script::clear();
        child<QPushButton>(list, "btnLucky")->click();
        list.adapter()->selectRow(0, true);
        const QString voided = list.adapter()->cell(2, 0);
        Dialogs::Script::answerYes(true);
        child<QPushButton>(list, "btnVoidLucky")->click();
        QCOMPARE(env.scalar("select count(*) from tb_VerifyEvent"), QStringLiteral("4"));
        list.hide();
        const qint64 voidedPrize = frm->session().prize().id;
        QVERIFY(voidedPrize == first || voidedPrize == second);
        drawRound(*frm, voidedPrize, 1);
        QVERIFY(!frm->session().picks().contains(voided));
        QCOMPARE(env.scalar("select Event || '|' || Replaces from tb_DrawLog order by id desc "
                            "limit 1"),
                 QStringLiteral("补抽|") + voided);

        // The program ends and starts again: the draw goes on where it was.
        root.reset();
        root = std::make_unique<AppRoot>();
        frm = root->drawScreen();
        frm->show();
        VerifiableSession& resumed = const_cast<DrawSession&>(frm->session()).verifiable();
        QVERIFY(resumed.confirmed());
        QCOMPARE(resumed.nextDrawNumber(), 5);

        // A prize added meanwhile is an event of the proof, then drawn.
        const qint64 third = env.addPrize("三等奖", 2, 2, 3).toLongLong();
        space(*frm);
        QCOMPARE(frm->session().prize().id, third);
        drawRound(*frm, third, 2);

        const QString path = env.dir() + "/proof.json";
        Dialogs::Script::answerSaveFile(path);
        child<QAction>(*frm, "NPublishProof")->trigger();
        QVERIFY(!resumed.open());
        QVERIFY(!child<QAction>(*frm, "NPublishProof")->isEnabled());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray proof = f.readAll();
        const QStringList infos = Dialogs::Script::texts(Kind::Info);
        QCOMPARE(infos.size(), 1);
        QVERIFY(infos[0].contains(
            QStringLiteral("SHA-256：") +
            QString::fromLatin1(
                QCryptographicHash::hash(proof, QCryptographicHash::Sha256).toHex())));
        const QList<ProofChecker::Check> checks = ProofChecker::checkFile(proof);
        QStringList checked;
        for (const ProofChecker::Check& c : checks) {
            QVERIFY2(c.ok, qPrintable(c.text()));
            checked << c.name;
        }
        for (const QString& name :
             QStringList{"roster", "prizes", "card", "commit", "void", "prize", "draw 1", "draw 2",
                         "draw 3", "draw 4", "draw 5"})
            QVERIFY2(checked.contains(name), qPrintable(name));
        QVERIFY(!status(*frm).contains(QStringLiteral("公证抽奖")));
        // Published: participants may change again.
        env.exec("insert into tb_Name(Title) values('嘉宾13')");
    }

    // A commitment needs a clean start: with winners present the program
    // says what to change first and nothing is committed.
    void aCommitmentWithWinnersIsRefused() {
        UiTestEnv env;
        env.writeConfig("[Main]\nNotAllowRepeat=1\n");
        env.addNames({QStringLiteral("甲"), QStringLiteral("乙")});
        const QString prize = env.addPrize("一等奖", 1, 1, 1);
        env.exec("update tb_Name set PrizeID = " + prize + " where Title = '甲'");
        AppRoot root;
        DrawScreen& frm = *root.drawScreen();
        frm.show();
        child<QAction>(frm, "NVerifyDraw")->trigger();
        QCOMPARE(Dialogs::Script::texts(Kind::Error),
                 QStringList{QStringLiteral(
                     "已有中奖记录。请先清空中奖记录（包括作废记录），再进行公证抽奖。")});
        QVERIFY(!testStore().commitmentOpen());
        QVERIFY(!child<QAction>(frm, "NPublishProof")->isEnabled());
    }
};

QTEST_MAIN(TestVerifiableDraw)
#include "test_verifiabledraw.moc"
