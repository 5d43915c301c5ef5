/*
 * Pins known answers for every step of the verifiable draw scheme: escaping, the roster and prize
 * texts and their hashes, the commitment, card and short code, entropy trimming, the seed and
 * per-draw keys, ticket scores and winner selection. The steps chain together: the hashes and the
 * commitment feed the card, the card and the entropy feed the seed, and the seed feeds each draw
 * key, so a change early on moves every later constant. VerifiableDraw is then loaded from the
 * same texts to check pools, places left and voids across draws.
 */
#include "core/verify/VerifiableDraw.h"
#include "core/verify/VerifyScheme.h"

#include <QTest>

using namespace VerifyScheme;

// Known answers of every step of the verifiable draw. The expected hex was
// computed once, independently, with Python's hashlib and hmac from the
// inputs written beside each value.
namespace {

// Bob/市场部/3, Zoe/-/2, "a<TAB>b\c<LF>d"/研发部/5, 李娜/-/1, 张伟/市场部/1, 张三/研发部/1
QList<RosterEntry> sampleRoster() {
    // The entries are out of byte order, and rosterText must sort them, as the roster text test
    // expects.
    return {{QStringLiteral("张伟"), QStringLiteral("市场部"), 1},
            {QStringLiteral("Zoe"), QString(), 2},
            {QStringLiteral("a\tb\\c\nd"), QStringLiteral("研发部"), 5},
            {QStringLiteral("李娜"), QString(), 1},
            {QStringLiteral("Bob"), QStringLiteral("市场部"), 3},
            {QStringLiteral("张三"), QStringLiteral("研发部"), 1}};
}

// Prize 2 (二等奖, 5 places, 5 a round, only 研发部 and 市场部) listed before
// prize 1 (一等奖, 3 places, 1 a round, 市场部 excluded).
QList<PrizeEntry> samplePrizes() {
    // The included groups of the prize listed first are out of byte order, and the prizes come in
    // descending id, so prizeText has to sort both.
    return {{2,
             QStringLiteral("2"),
             QStringLiteral("二等奖"),
             QStringLiteral("5"),
             QStringLiteral("5"),
             {QStringLiteral("研发部"), QStringLiteral("市场部")},
             {}},
            {1,
             QStringLiteral("1"),
             QStringLiteral("一等奖"),
             QStringLiteral("3"),
             QStringLiteral("1"),
             {},
             {QStringLiteral("市场部")}}};
}

QByteArray sampleSecret() {
    QByteArray s;
    for (int i = 0; i < 32; ++i)
        s += char(i); // bytes 00 01 02 ... 1f
    return s;
}

// The hash, commitment and card constants feed one another and the seed, in the order the card and
// seed tests use them.
const QByteArray kRosterHash = "a2e4948097674be36d3210261ee8a211ab1d99579602e674cd7507c3e2e0ab57";
const QByteArray kPrizesHash = "0dcd1b8c811e35e7653733623489eb7a06005e3b1114b89a86777b574d928adb";
const QByteArray kCommit = "630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd";
const QByteArray kCard = "7c4eb4319887456944fc196a995392b8d2515278534e38393294dcafe19cfa56";
const QString kEntropy = QStringLiteral("4 8 15 16 23 42");
const QByteArray kSeed = "d3c8a5eb7d073dea91fa928db1c4edd5fc7361e45cee156da187289edd7d9cd2";

} // namespace

class TestVerifyScheme : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void escaping_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("escaped");
        QTest::newRow("plain") << QStringLiteral("张伟") << QByteArray("张伟");
        // Backslash, tab, line feed and carriage return each become a backslash followed by a
        // character, and the backslash itself is doubled.
        QTest::newRow("every escape")
            << QStringLiteral("a\\b\tc\nd\re") << QByteArray("a\\\\b\\tc\\nd\\re");
        // A literal backslash before t must escape to two backslashes and t, so that unesc does
        // not read it back as a tab.
        QTest::newRow("backslash before t") << QStringLiteral("\\t") << QByteArray("\\\\t");
        QTest::newRow("empty") << QString() << QByteArray();
    }
    void escaping() {
        QFETCH(QString, text);
        QFETCH(QByteArray, escaped);
        QCOMPARE(esc(text), escaped);
        // unesc yields UTF-8 bytes, so the round trip is compared against toUtf8.
        QCOMPARE(unesc(escaped), std::optional<QByteArray>(text.toUtf8()));
    }

    void unescapingRefusesWhatEscNeverWrites_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("lone backslash at end") << QByteArray("ab\\");
        QTest::newRow("unknown escape") << QByteArray("a\\x");
        // A raw tab or line feed would act as a field or line separator in the texts, so unesc
        // refuses both.
        QTest::newRow("raw tab") << QByteArray("a\tb");
        QTest::newRow("raw line feed") << QByteArray("a\nb");
    }
    void unescapingRefusesWhatEscNeverWrites() {
        QFETCH(QByteArray, text);
        QVERIFY(!unesc(text).has_value());
    }

    void rosterTextSortsLinesByBytes() {
        // Lines sort by their UTF-8 bytes: uppercase ASCII before lowercase, and CJK, whose lead
        // bytes exceed 0x7f, last. An empty group leaves two adjacent tabs.
        const QByteArray expected = "quorva-roster 1\n"
                                    "Bob\t市场部\t3\n"
                                    "Zoe\t\t2\n"
                                    "a\\tb\\\\c\\nd\t研发部\t5\n"
                                    "张三\t研发部\t1\n"
                                    "张伟\t市场部\t1\n"
                                    "李娜\t\t1\n";
        QCOMPARE(rosterText(sampleRoster()), expected);
        QCOMPARE(sha256Hex(rosterText(sampleRoster())), kRosterHash);
    }

    void prizeTextListsPrizesByIdWithSortedGroups() {
        const QByteArray expected = "quorva-prizes 1\n"
                                    "norepeat=1\n"
                                    "1\t1\t一等奖\t3\t1\t\t市场部\n"
                                    "2\t2\t二等奖\t5\t5\t市场部|研发部\t\n";
        // Prize 1 comes first even though it was listed second. The included groups are joined
        // with '|' in byte order, and prize 1's empty included field leaves a blank column before
        // the excluded one.
        QCOMPARE(prizeText(samplePrizes(), true), expected);
        QCOMPARE(sha256Hex(prizeText(samplePrizes(), true)), kPrizesHash);
        // Only the norepeat line depends on the flag.
        QVERIFY(prizeText(samplePrizes(), false).contains("\nnorepeat=0\n"));
    }

    void commitmentCardAndShortCode() {
        QCOMPARE(commitOf(sampleSecret()), kCommit);
        QCOMPARE(card(kRosterHash, kPrizesHash, kCommit), kCard);
        // The short code is the card's first 16 hex digits in groups of four joined by dashes.
        QCOMPARE(shortCode(kCard), QStringLiteral("7c4e-b431-9887-4569"));
        // The card code text is a fixed prefix followed by the card, the roster hash, the prize
        // hash and the commitment, separated by single spaces.
        QCOMPARE(cardCodeText(kCard, kRosterHash, kPrizesHash, kCommit),
                 "quorva-card 1 " + kCard + ' ' + kRosterHash + ' ' + kPrizesHash + ' ' + kCommit);
    }

    void freshSecretsAreLongAndDiffer() {
        const QByteArray a = newSecret();
        // A secret is 32 bytes, and two fresh ones are expected to differ.
        QCOMPARE(a.size(), 32);
        QVERIFY(a != newSecret());
    }

    void entropyIsTrimmed_data() {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("counted");
        QTest::newRow("blanks both ends")
            << QStringLiteral("  4 8 15 \t") << QStringLiteral("4 8 15");
        QTest::newRow("inner blanks kept") << QStringLiteral("1  2") << QStringLiteral("1  2");
        // A blanks-only entry trims to empty, which the session's confirm rejects.
        QTest::newRow("only blanks") << QStringLiteral("   ") << QString();
    }
    void entropyIsTrimmed() {
        QFETCH(QString, entered);
        QFETCH(QString, counted);
        QCOMPARE(normalizedEntropy(entered), counted);
    }

    void seedAndDrawKeys_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QByteArray>("key");
        QTest::newRow("draw 1")
            << qint64(1)
            << QByteArray("37b130360ff4b6e3a6f986ea2537d0eb6ad97ad06588fb0777c445ddb8448651");
        // One seed gives a different key for each draw number.
        QTest::newRow("draw 12")
            << qint64(12)
            << QByteArray("e6b37a99b66dc03012eb02cb76abc15bacd9e383cc33387a924d41e492e6796c");
    }
    void seedAndDrawKeys() {
        QFETCH(qint64, n);
        QFETCH(QByteArray, key);
        const QByteArray s = seed(sampleSecret(), kCard, kEntropy);
        QCOMPARE(s.toHex(), kSeed);
        QCOMPARE(drawKey(s, n).toHex(), key);
    }

    // Scores under the key of draw 1: the smallest HMAC over the tickets.
    void scores_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("tickets");
        QTest::addColumn<QByteArray>("score");
        QTest::newRow("张伟, 1 ticket")
            << QStringLiteral("张伟") << 1
            << QByteArray("45aa0ae98eba23b45aaa6b4e6af642c1e712b57137fb56ae770f908b9bff7b09");
        QTest::newRow("escaped title, 1 ticket")
            << QStringLiteral("a\tb\\c\nd") << 1
            << QByteArray("d8594f251f4d5ff47254cf12b6478286478e14baf686ad36594df2e03cb35ba9");
        QTest::newRow("escaped title, 5 tickets")
            << QStringLiteral("a\tb\\c\nd") << 5
            << QByteArray("14cb2bf6b27de482e38002eab02b6a06587d7f1f50845e0f531398031827cc2d");
    }
    void scores() {
        QFETCH(QString, title);
        QFETCH(int, tickets);
        QFETCH(QByteArray, score);
        const QByteArray k1 = drawKey(QByteArray::fromHex(kSeed), 1);
        // score takes the title escaped, the same form the roster text holds.
        QCOMPARE(VerifyScheme::score(k1, esc(title), tickets).toHex(), score);
    }

    // 候选01 .. 候选10 holding 2, 5, 1, 2, 5, 1, 2, 5, 1, 2 tickets.
    void drawOfThreeFromTen_data() {
        QTest::addColumn<qint64>("n");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("draw 1") << qint64(1)
                                << QStringList{QStringLiteral("候选02"), QStringLiteral("候选07"),
                                               QStringLiteral("候选03")};
        QTest::newRow("draw 12") << qint64(12)
                                 << QStringList{QStringLiteral("候选10"), QStringLiteral("候选08"),
                                                QStringLiteral("候选05")};
    }
    void drawOfThreeFromTen() {
        QFETCH(qint64, n);
        QFETCH(QStringList, expected);
        QList<PoolEntry> pool;
        QStringList titles;
        for (int i = 1; i <= 10; ++i) {
            titles << QStringLiteral("候选%1").arg(i, 2, 10, QLatin1Char('0'));
            // i % 3 indexes {1, 2, 5}: i = 1 gives 2 tickets, i = 2 gives 5, and i = 3 gives 1,
            // matching the pattern in the comment above.
            pool << PoolEntry{esc(titles.last()), QList<int>{1, 2, 5}[i % 3]};
        }
        QStringList drawn;
        // winners returns indices into the pool in draw order, and titles maps them back to names.
        for (const qsizetype i : winners(drawKey(QByteArray::fromHex(kSeed), n), pool, 3))
            drawn << titles[i];
        QCOMPARE(drawn, expected);
        // Order of the pool does not matter.
        std::reverse(pool.begin(), pool.end());
        // Reversing both lists keeps each index matched to its title, so the same titles must come
        // out in the same order.
        std::reverse(titles.begin(), titles.end());
        drawn.clear();
        for (const qsizetype i : winners(drawKey(QByteArray::fromHex(kSeed), n), pool, 3))
            drawn << titles[i];
        QCOMPARE(drawn, expected);
    }

    // The pools follow the groups of each prize, and nobody wins twice.
    void poolsFollowGroupsAndEarlierDraws() {
        VerifiableDraw draw;
        QString error;
        QVERIFY2(draw.load(rosterText(sampleRoster()), prizeText(samplePrizes(), true), &error),
                 qPrintable(error));
        draw.setSeed(QByteArray::fromHex(kSeed));
        // Four of the six roster entries belong to one of the two included groups. Excluding the
        // one group removes two entries, which also leaves four.
        QCOMPARE(draw.poolSize(2), 4); // 市场部 and 研发部 only
        QCOMPARE(draw.poolSize(1), 4); // everyone but 市场部
        // Asking for 9 is capped at 4: the round size is 5 and 5 places are left, but the pool
        // holds only 4.
        QCOMPARE(draw.drawCount(2, 9), 4);
        const QStringList first = draw.drawWinners(2, 2);
        QCOMPARE(first.size(), 2);
        // apply returns an empty text on success.
        QCOMPARE(draw.apply(ProofEvent::draw(1, 2, 2, first)), QString());
        // The two winners leave the pool and take two places: 4 − 2 = 2 in the pool, and 5 − 2 = 3
        // places.
        QCOMPARE(draw.poolSize(2), 2);
        QCOMPARE(draw.placesLeft(2), 3);
        QCOMPARE(draw.nextDrawNumber(), 2);
        const QStringList second = draw.drawWinners(2, 2);
        for (const QString& w : second)
            QVERIFY(!first.contains(w));
        // A void frees the place but not the person.
        QCOMPARE(draw.apply(ProofEvent::voided(first[0], 2)), QString());
        // The void gives back one place, 3 + 1 = 4, while the pool stays at 2.
        QCOMPARE(draw.placesLeft(2), 4);
        QCOMPARE(draw.poolSize(2), 2);
        // Voiding the same person a second time is refused with a message.
        QVERIFY(!draw.apply(ProofEvent::voided(first[0], 2)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestVerifyScheme)
#include "test_verifyscheme.moc"
