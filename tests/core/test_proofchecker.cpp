/*
 * Runs a whole draw with VerifiableDraw to build a true Proof, then checks what ProofChecker makes
 * of it and of changed copies. A true proof passes one named check per step in file order, its
 * JSON reads back field for field, a single change fails first at the check the table expects, a
 * file that is no proof yields only the "proof file" check, and the checker program prints every
 * check and a verdict and exits 0 only for a true proof. The secret is new on each run, so the
 * tests compare relations, never fixed winners.
 */
#include "core/verify/Proof.h"
#include "core/verify/ProofChecker.h"
#include "core/verify/VerifiableDraw.h"
#include "core/verify/VerifyScheme.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

using namespace VerifyScheme;

namespace {

// A whole event as the program runs it: 30 participants in two groups and
// none, tickets 1, 2 and 5; two rounds, a void, its replacement, a prize
// added and drawn, a prize changed and drawn again.
Proof sampleProof() {
    // Entries 01 to 30 are grouped by i % 3 with tickets {1, 2, 5}[i % 3]: entry 03 gets the first
    // group and 1 ticket, the roster line the ticket tamper row edits.
    QList<RosterEntry> roster;
    for (int i = 1; i <= 30; ++i) {
        const QString group = i % 3 == 0   ? QStringLiteral("研发部")
                              : i % 3 == 1 ? QStringLiteral("市场部")
                                           : QString();
        // Padding to two digits keeps text order equal to number order; renaming 01 to 99 in a
        // tamper row breaks that order and fails the roster check.
        roster << RosterEntry{QStringLiteral("员工%1").arg(i, 2, 10, QLatin1Char('0')), group,
                              QList<int>{1, 2, 5}[i % 3]};
    }
    // Prize 1's counts "3" and "3" are what the prize-text tamper row finds as tab, 3, tab, 3,
    // tab.
    const QList<PrizeEntry> prizes = {{1,
                                       QStringLiteral("1"),
                                       QStringLiteral("一等奖"),
                                       QStringLiteral("3"),
                                       QStringLiteral("3"),
                                       {},
                                       {}},
                                      {2,
                                       QStringLiteral("2"),
                                       QStringLiteral("二等奖"),
                                       QStringLiteral("2"),
                                       QStringLiteral("2"),
                                       {QStringLiteral("研发部")},
                                       {}}};
    Proof p;
    p.roster = rosterText(roster);
    p.prizes = prizeText(prizes, true);
    // The commit is taken from the secret and the card hashes the roster, the prizes and that
    // commit, so changing the secret fails the commit check and changing roster or prizes fails
    // the card check.
    const QByteArray secret = newSecret();
    p.secretHex = secret.toHex();
    p.entropy = QStringLiteral("12 34 56");
    p.commit = commitOf(secret);
    p.card = card(sha256Hex(p.roster), sha256Hex(p.prizes), p.commit);

    VerifiableDraw draw;
    QString error;
    if (!draw.load(p.roster, p.prizes, &error))
        qFatal("%s", qPrintable(error));
    // The seed mixes secret, card and entropy, so changing the entropy alters the winners of draw
    // 1 while the entropy check itself still passes; that check fails for an untrimmed number.
    draw.setSeed(seed(secret, p.card, p.entropy));
    // record applies each event to the running draw before storing it and stops the test binary on
    // a refusal, so the sample holds only events the draw accepts.
    const auto record = [&](const ProofEvent& e) {
        if (!draw.apply(e).isEmpty())
            qFatal("the sample event does not apply");
        p.events << e;
    };
    // drawNow takes the round size and the next draw number from the draw itself, then draws that
    // many winners for the prize.
    const auto drawNow = [&](qint64 prize, int announced) {
        const int count = draw.drawCount(prize, announced);
        record(
            ProofEvent::draw(draw.nextDrawNumber(), prize, count, draw.drawWinners(prize, count)));
    };
    drawNow(1, 3);
    drawNow(2, 2);
    // Voids the second winner of the first round; the following draw of one for prize 1 is its
    // replacement.
    record(ProofEvent::voided(p.events[0].winners[1], 1));
    drawNow(1, 1);
    // Events so far: 0 draw 1, 1 draw 2, 2 void, 3 draw 3; this prize change is 4, draw 4 for
    // prize 3 is 5, the change to prize 2 is 6 and draw 5 is 7, the indices the tamper rows use.
    record(ProofEvent::prizeChanged(prizeLine({3,
                                               QStringLiteral("3"),
                                               QStringLiteral("三等奖"),
                                               QStringLiteral("2"),
                                               QStringLiteral("2"),
                                               {},
                                               {QStringLiteral("研发部")}})));
    drawNow(3, 2);
    record(ProofEvent::prizeChanged(prizeLine({2,
                                               QStringLiteral("2"),
                                               QStringLiteral("二等奖"),
                                               QStringLiteral("3"),
                                               QStringLiteral("2"),
                                               {QStringLiteral("研发部")},
                                               {}})));
    drawNow(2, 1);
    return p;
}

// One byte of the text changed: its last character becomes another one.
void changeLastByte(QByteArray& text) {
    // Any last character other than '1' becomes '1', and '1' becomes '2', so the text always
    // changes.
    text.back() = text.back() == '1' ? '2' : '1';
}
void changeLastChar(QString& text) {
    text.back() = text.back() == QLatin1Char('1') ? QLatin1Char('2') : QLatin1Char('1');
}

// Name of the first check that fails, or an empty string when every check holds.
QString firstFailure(const QList<ProofChecker::Check>& checks) {
    for (const ProofChecker::Check& c : checks)
        if (!c.ok)
            return c.name;
    return QString();
}

} // namespace

using Tamper = std::function<void(Proof&)>;
// Registers the function type so a tampering step can be a QTest data column.
Q_DECLARE_METATYPE(Tamper)

class TestProofChecker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Six checks on file, roster, prizes, commit, card and entropy come first, then one per event
    // in order, 14 in all, which the verdict counts.
    void aTrueProofHoldsEveryCheck() {
        const Proof p = sampleProof();
        const QList<ProofChecker::Check> checks = ProofChecker::checkFile(p.toJson());
        QStringList names;
        for (const ProofChecker::Check& c : checks) {
            QVERIFY2(c.ok, qPrintable(c.text()));
            names << c.name;
        }
        QCOMPARE(names, (QStringList{"proof file", "roster", "prizes", "commit", "card", "entropy",
                                     "draw 1", "draw 2", "void", "draw 3", "prize", "draw 4",
                                     "prize", "draw 5"}));
        QVERIFY(ProofChecker::allHold(checks));
        QCOMPARE(ProofChecker::verdict(checks), QStringLiteral("VERIFIED: all 14 checks hold"));
    }

    // Titles and lines holding tabs or line breaks are printed escaped.
    void everyCheckIsOneLine() {
        // The appended void and prize change both fail, and the void's title must appear with its
        // line breaks written as backslash-n and backslash-r.
        Proof p = sampleProof();
        p.events << ProofEvent::voided(QStringLiteral("不在\n名单\r"), 1)
                 << ProofEvent::prizeChanged("7\t7\t奖\n\t1\t1\t\t");
        const QList<ProofChecker::Check> checks = ProofChecker::check(p);
        QCOMPARE(checks.last().name, QStringLiteral("prize"));
        QVERIFY(!checks.last().ok);
        QVERIFY(!checks[checks.size() - 2].ok);
        QVERIFY(checks[checks.size() - 2].text().contains(QStringLiteral("不在\\n名单\\r")));
        for (const ProofChecker::Check& c : checks)
            QVERIFY2(!c.text().contains(QLatin1Char('\n')) && !c.text().contains(QLatin1Char('\r')),
                     qPrintable(c.text()));
    }

    void theFileReadsBackAsWritten() {
        const Proof p = sampleProof();
        QString error;
        const std::optional<Proof> back = Proof::fromJson(p.toJson(), &error);
        QVERIFY2(back.has_value(), qPrintable(error));
        QCOMPARE(back->roster, p.roster);
        QCOMPARE(back->prizes, p.prizes);
        QCOMPARE(back->secretHex, p.secretHex);
        QCOMPARE(back->entropy, p.entropy);
        QCOMPARE(back->card, p.card);
        QCOMPARE(back->commit, p.commit);
        QVERIFY(back->events == p.events);
    }

    void aChangedProofFailsAtTheRightCheck_data() {
        QTest::addColumn<Tamper>("tamper");
        QTest::addColumn<QString>("failsAt");
        QTest::newRow("a winner's byte")
            << Tamper([](Proof& p) { changeLastChar(p.events[1].winners[0]); })
            << QStringLiteral("draw 2");
        QTest::newRow("two winners swapped")
            << Tamper([](Proof& p) { p.events[0].winners.swapItemsAt(0, 2); })
            << QStringLiteral("draw 1");
        QTest::newRow("the audience number")
            << Tamper([](Proof& p) { changeLastChar(p.entropy); }) << QStringLiteral("draw 1");
        QTest::newRow("the secret")
            << Tamper([](Proof& p) { changeLastByte(p.secretHex); }) << QStringLiteral("commit");
        QTest::newRow("a ticket count in the roster") << Tamper([](Proof& p) {
            p.roster.replace("员工03\t研发部\t1\n", "员工03\t研发部\t2\n");
        }) << QStringLiteral("card");
        QTest::newRow("the prize text")
            << Tamper([](Proof& p) { p.prizes.replace("\t3\t3\t", "\t4\t3\t"); })
            << QStringLiteral("card");
        QTest::newRow("the card") << Tamper([](Proof& p) { changeLastByte(p.card); })
                                  << QStringLiteral("card");
        // Swapping events 2 and 3 runs the replacement draw of one before its void, so draw 3
        // fails.
        QTest::newRow("a void moved after its replacement")
            << Tamper([](Proof& p) { p.events.swapItemsAt(2, 3); }) << QStringLiteral("draw 3");
        QTest::newRow("two draws swapped")
            << Tamper([](Proof& p) { p.events.swapItemsAt(0, 1); }) << QStringLiteral("draw 2");
        // With draw 2 removed, the void and draw 3 follow draw 1 directly, and draw 3 is the first
        // to fail.
        QTest::newRow("a draw left out")
            << Tamper([](Proof& p) { p.events.removeAt(1); }) << QStringLiteral("draw 3");
        QTest::newRow("a bigger round")
            << Tamper([](Proof& p) { p.events[5].count = 3; }) << QStringLiteral("draw 4");
        // The void keeps prize 1 but now names a winner of draw 2, which was for prize 2.
        QTest::newRow("a void of someone else")
            << Tamper([](Proof& p) { p.events[2].title = p.events[1].winners[0]; })
            << QStringLiteral("void");
        QTest::newRow("an unsorted roster")
            << Tamper([](Proof& p) { p.roster.replace("员工01", "员工99"); })
            << QStringLiteral("roster");
        QTest::newRow("an untrimmed number")
            << Tamper([](Proof& p) { p.entropy += QLatin1Char(' '); }) << QStringLiteral("entropy");
    }
    void aChangedProofFailsAtTheRightCheck() {
        QFETCH(Tamper, tamper);
        QFETCH(QString, failsAt);
        Proof p = sampleProof();
        tamper(p);
        // checkFile starts from the JSON bytes, so each change passes through writing and reading
        // the file.
        const QList<ProofChecker::Check> checks = ProofChecker::checkFile(p.toJson());
        QCOMPARE(firstFailure(checks), failsAt);
        QVERIFY(!ProofChecker::allHold(checks));
        QVERIFY(ProofChecker::verdict(checks).startsWith(QStringLiteral("NOT VERIFIED")));
    }

    void aFileThatIsNoProofFailsFirst_data() {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::newRow("not JSON") << QByteArray("{") << QByteArray("[");
        QTest::newRow("a key renamed") << QByteArray("\"entropy\"") << QByteArray("\"entropi\"");
        QTest::newRow("another version")
            << QByteArray("\"version\": 1") << QByteArray("\"version\": 2");
        QTest::newRow("an unknown event") << QByteArray("\"void\"") << QByteArray("\"undo\"");
        QTest::newRow("a count as text")
            << QByteArray("\"count\": 3") << QByteArray("\"count\": \"3\"");
    }
    void aFileThatIsNoProofFailsFirst() {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QByteArray json = sampleProof().toJson();
        // The text to replace must occur, so each row really changes the file.
        QVERIFY(json.contains(from));
        json.replace(from, to);
        const QList<ProofChecker::Check> checks = ProofChecker::checkFile(json);
        // A file that is not a proof yields its single "proof file" check and none of the later
        // ones.
        QCOMPARE(checks.size(), 1);
        QCOMPARE(firstFailure(checks), QStringLiteral("proof file"));
    }

    // The checker program: one line per check, the verdict last, status 0
    // only when everything holds.
    void theCheckerProgramsExitStatus_data() {
        QTest::addColumn<bool>("tampered");
        QTest::addColumn<int>("status");
        QTest::newRow("true proof") << false << 0;
        QTest::newRow("changed winner") << true << 1;
    }
    void theCheckerProgramsExitStatus() {
        QFETCH(bool, tampered);
        QFETCH(int, status);
        Proof p = sampleProof();
        if (tampered)
            changeLastChar(p.events[0].winners[0]);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("proof.json")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(p.toJson());
        file.close();
        QProcess run;
        // The checker program's path comes from the QUORVA_VERIFY macro; it gets the proof file as
        // its only argument.
        run.start(QStringLiteral(QUORVA_VERIFY), {file.fileName()});
        QVERIFY(run.waitForFinished(60000));
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), status);
        const QStringList lines =
            QString::fromUtf8(run.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        // 14 check lines and the verdict; the tampered run prints the same count, so a failed
        // check does not stop the later ones.
        QCOMPARE(lines.size(), 15);
        QCOMPARE(lines.last().startsWith(QStringLiteral("VERIFIED")), !tampered);
    }
};

QTEST_GUILESS_MAIN(TestProofChecker)
#include "test_proofchecker.moc"
