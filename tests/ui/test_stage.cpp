#include "TestSupport.h"

#include "core/support/RandomSource.h"
#include "ui/common/AutoLabel.h"
#include "ui/common/Dialogs.h"
#include "ui/draw/DrawScreen.h"
#include "ui/draw/PickSettle.h"
#include "ui/draw/ResultsCredits.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cstdlib>

namespace {

void space(DrawScreen& frm) {
    QTest::keyClick(&frm, Qt::Key_Space);
}

// Waits for the next complete set of picks.
void waitForTick(DrawScreen& frm) {
    const int ticks = frm.session().tickCount();
    QTRY_VERIFY_WITH_TIMEOUT(frm.session().tickCount() > ticks, 3000);
}

// The pick labels on the screen, left to right.
QList<AutoLabel*> pickLabels(DrawScreen& frm) {
    QList<AutoLabel*> out;
    for (AutoLabel* l : frm.findChildren<AutoLabel*>(QRegularExpression("^lblLucky\\d*$")))
        if (l->isVisible())
            out << l;
    std::sort(out.begin(), out.end(), [](AutoLabel* a, AutoLabel* b) { return a->x() < b->x(); });
    return out;
}

QStringList shownLines(DrawScreen& frm) {
    QStringList lines;
    for (AutoLabel* l : pickLabels(frm))
        lines += l->rawText().split("\r\n", Qt::SkipEmptyParts);
    return lines;
}

QColor textColor(const QWidget* w) {
    return w->palette().color(QPalette::WindowText);
}

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

QStringList letters(int count) {
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString(QChar('a' + i));
    return out;
}

// The cards on the screen: name labels, in order.
QList<AutoLabel*> cardNames(DrawScreen& frm) {
    QList<AutoLabel*> out;
    for (int i = 1;; ++i) {
        auto* l = frm.findChild<AutoLabel*>(QStringLiteral("lblWinnerCard%1").arg(i));
        if (!l || !l->isVisible())
            return out;
        out << l;
    }
}

// A prize of two rounds of three among twelve, with the settle on.
void prepareSettle(UiTestEnv& env) {
    PickSettle::setEnabled(true);
    env.addPrize("一等奖", 6, 3, 1);
    env.addNames(letters(12));
}

// Shows the screen, starts a round and stops it: the names start to settle.
void stopIntoTheSettle(DrawScreen& frm) {
    frm.show();
    space(frm);
    space(frm);
    waitForTick(frm);
    space(frm); // stop
}

} // namespace

// The draw screen as a stage: the winners in their own colour, masked texts,
// the pool's size while rolling, the prize large beside the picks.
class TestStage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        RandomSource::seed(20261213);
        PickSettle::setEnabled(false);
    }

    void winnersStandInTheirOwnColour() {
        UiTestEnv env;
        env.writeConfig("[Main]\nLuckyWinnerColor=clAqua\n");
        env.addPrize("一等奖", 6, 3, 1);
        env.addNames({"a", "b", "c", "d", "e", "f", "g"});
        DrawScreen frm(testStore());
        frm.show();
        space(frm);
        space(frm);
        waitForTick(frm);
        for (AutoLabel* l : pickLabels(frm))
            QCOMPARE(textColor(l), QColor(Qt::yellow)); // rolling
        const int size = QFontInfo(pickLabels(frm).first()->font()).pixelSize();
        space(frm); // stop
        const QStringList winners =
            env.column("select Title from tb_Name where PrizeID is not null");
        QStringList shown = shownLines(frm);
        shown.sort();
        QStringList recorded = winners;
        recorded.sort();
        QCOMPARE(shown, recorded); // what ends on the screen is what is recorded
        // After the brief flash, the winners' colour, at the rolling size.
        for (AutoLabel* l : pickLabels(frm)) {
            QTRY_COMPARE_WITH_TIMEOUT(textColor(l), QColor(Qt::cyan), 3000);
            QCOMPARE(QFontInfo(l->font()).pixelSize(), size);
        }
        // The next round rolls in the rolling colour again.
        space(frm); // it comes on
        space(frm);
        waitForTick(frm);
        for (AutoLabel* l : pickLabels(frm))
            QCOMPARE(textColor(l), QColor(Qt::yellow));
    }

    void maskedOnTheScreenOnly_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("off") << ""
                             << "张小三 13812341234"
                             << "张小三 13812341234";
        QTest::newRow("numbers") << "MaskNumbers=1\n"
                                 << "张小三 13812341234"
                                 << "张小三 138****1234";
        QTest::newRow("numbers and names") << "MaskNumbers=1\nMaskNames=1\n"
                                           << "张小三 13812341234"
                                           << "张*三 138****1234";
        QTest::newRow("identity card") << "MaskNumbers=1\n"
                                       << "110105194912310021"
                                       << "11010519******0021";
    }
    void maskedOnTheScreenOnly() {
        QFETCH(QString, config);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        UiTestEnv env;
        env.writeConfig("[Main]\n" + config);
        const QString id = env.addPrize("一等奖", 1, 1, 1);
        env.addNames({text});
        DrawScreen frm(testStore());
        frm.show();
        space(frm);
        space(frm);
        waitForTick(frm);
        QCOMPARE(shownLines(frm), QStringList({shown}));
        QCOMPARE(frm.session().picks(), QStringList({text}));
        space(frm); // stop: the whole text is recorded
        QCOMPARE(env.column("select Title from tb_Name where PrizeID = " + id),
                 QStringList({text}));
        QCOMPARE(shownLines(frm), QStringList({shown}));
    }

    void poolSizeWhileRolling() {
        UiTestEnv env;
        env.addPrize("一等奖", 4, 2, 1);
        env.addNames({"a", "b", "c", "d", "e"});
        DrawScreen frm(testStore());
        frm.show();
        auto* pool = child<AutoLabel>(frm, "lblPoolCount");
        space(frm);
        QVERIFY(!pool->isVisible());
        space(frm);
        QVERIFY(pool->isVisible());
        QCOMPARE(pool->rawText(), QStringLiteral("参与抽奖 5 人"));
        QVERIFY(pool->geometry().bottom() < child<QLabel>(frm, "imgBottom")->y());
        waitForTick(frm);
        for (AutoLabel* l : pickLabels(frm))
            QVERIFY(!l->geometry().intersects(pool->geometry()));
        space(frm); // stop
        QVERIFY(!pool->isVisible());
        space(frm); // the next round comes on
        space(frm); // and rolls: the winners have left the pool
        QCOMPARE(pool->rawText(), QStringLiteral("参与抽奖 3 人"));
    }

    void prizeStandsLargeBesideThePicks_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("smallest"); // the caption's least size, in screen heights
        QTest::newRow("1024x768") << QSize(1024, 768) << QStringLiteral("一等奖") << 20;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << QStringLiteral("一等奖") << 20;
        // A longer name stands whole, a little smaller.
        QTest::newRow("long name 1024x768")
            << QSize(1024, 768) << QStringLiteral("市场部专项奖") << 32;
        QTest::newRow("long name 1600x1200")
            << QSize(1600, 1200) << QStringLiteral("市场部专项奖") << 32;
    }
    void prizeStandsLargeBesideThePicks() {
        QFETCH(QSize, screen);
        QFETCH(QString, title);
        QFETCH(int, smallest);
        UiTestEnv env;
        env.writeConfig("[Main]\nHidePrizeNameAndPic=0\n");
        QDir().mkpath(env.dataDir() + "奖品图片");
        QImage pic(400, 300, QImage::Format_RGB32);
        pic.fill(Qt::red);
        QVERIFY(pic.save(env.dataDir() + "奖品图片/p.png"));
        env.addPrize(title, 10, 3, 1, "笔记本电脑", "p.png");
        env.addNames({"a", "b", "c", "d", "e", "f", "g", "h"});
        DrawScreen frm(testStore());
        frm.show();
        frm.resize(screen);
        QTRY_COMPARE(frm.size(), screen);
        space(frm);
        space(frm);
        waitForTick(frm);
        auto* caption = child<AutoLabel>(frm, "lblPrizeTitle");
        auto* picture = child<QLabel>(frm, "imgPrizePic");
        auto* count = child<AutoLabel>(frm, "lblPrizeCount");
        QCOMPARE(caption->rawText(),
                 QStringLiteral("奖项：") + title + QStringLiteral("\r奖品：笔记本电脑"));
        QVERIFY(!caption->isElided());
        QCOMPARE(count->rawText(), QStringLiteral("共 10 名 · 本轮 3 名"));
        for (QWidget* w : {static_cast<QWidget*>(caption), static_cast<QWidget*>(picture),
                           static_cast<QWidget*>(count)}) {
            QVERIFY(w->isVisible());
            QVERIFY(frm.rect().contains(w->geometry()));
            QVERIFY(w->geometry().bottom() < child<QLabel>(frm, "imgBottom")->y());
            for (AutoLabel* l : pickLabels(frm))
                QVERIFY(!l->geometry().intersects(w->geometry()));
        }
        // Large: far above the corner caption's 23 pixels, the picture in
        // its proportions and larger than the corner's box at full HD.
        QVERIFY(QFontInfo(caption->font()).pixelSize() >= screen.height() / smallest);
        QVERIFY(std::abs(picture->width() * 3 - picture->height() * 4) <= 8);
        if (screen.width() >= 1920)
            QVERIFY(picture->width() > 325);
        QCOMPARE(picture->y(), caption->y() + caption->height() + 5);
    }

    // The stop slows the names down and lands on exactly the recorded
    // winners within about a second; the recording happens at the press.
    void theStopSettlesOnTheRecordedWinners() {
        UiTestEnv env;
        env.writeConfig("[Main]\nLuckyWinnerColor=clAqua\n");
        prepareSettle(env);
        DrawScreen frm(testStore());
        stopIntoTheSettle(frm);
        QVERIFY(frm.settling());
        const QStringList recorded =
            sorted(env.column("select Title from tb_Name where PrizeID is not null"));
        QCOMPARE(recorded.size(), 3);
        QCOMPARE(frm.state(), DrawState::Ready);
        QVERIFY(!child<QTimer>(frm, "tmrPreview")->isActive());
        // Every frame of the settle shows three different texts of the pool.
        const QStringList everyone = letters(12);
        const QSet<QString> pool(everyone.begin(), everyone.end());
        while (frm.settling()) {
            const QStringList shown = shownLines(frm);
            QCOMPARE(shown.size(), 3);
            QCOMPARE(QSet<QString>(shown.begin(), shown.end()).size(), 3);
            for (const QString& t : shown)
                QVERIFY(pool.contains(t));
            QTest::qWait(20);
        }
        QCOMPARE(sorted(shownLines(frm)), recorded);
        for (AutoLabel* l : pickLabels(frm))
            QTRY_COMPARE_WITH_TIMEOUT(textColor(l), QColor(Qt::cyan), 3000);
        QCOMPARE(sorted(env.column("select Title from tb_Name where PrizeID is not null")),
                 recorded);
    }

    // Space during the settle only lands the names: nothing else moves.
    void aSpaceDuringTheSettleChangesNothing() {
        UiTestEnv env;
        prepareSettle(env);
        DrawScreen frm(testStore());
        stopIntoTheSettle(frm);
        QVERIFY(frm.settling());
        const QString status = child<AutoLabel>(frm, "lblCurrentPrize")->rawText();
        const QStringList recorded =
            sorted(env.column("select Title from tb_Name where PrizeID is not null"));
        space(frm); // during the settle
        QVERIFY(!frm.settling());
        QCOMPARE(sorted(shownLines(frm)), recorded);
        QCOMPARE(frm.state(), DrawState::Ready);
        QVERIFY(!child<QTimer>(frm, "tmrPreview")->isActive());
        QCOMPARE(child<AutoLabel>(frm, "lblCurrentPrize")->rawText(), status);
        QCOMPARE(sorted(env.column("select Title from tb_Name where PrizeID is not null")),
                 recorded);
        // The next Spaces are ordinary ones: the next round comes on and rolls.
        space(frm);
        space(frm);
        QCOMPARE(frm.state(), DrawState::Rolling);
    }

    // Whatever takes the screen during the settle ends it at once.
    void theSettleEndsWhenTheScreenChanges() {
        UiTestEnv env;
        prepareSettle(env);
        DrawScreen frm(testStore());
        stopIntoTheSettle(frm);
        QVERIFY(frm.settling());
        Dialogs::Script::answerYes(true);
        child<QAction>(frm, "NPrizeAgain")->trigger(); // 重新开始抽奖
        QVERIFY(!frm.settling());
        QCOMPARE(shownLines(frm), QStringList({QStringLiteral("请按空格键开始抽奖")}));
        QTest::qWait(1100); // no late frame comes back
        QCOMPARE(shownLines(frm), QStringList({QStringLiteral("请按空格键开始抽奖")}));
    }

    void settleFrames_data() {
        QTest::addColumn<int>("winners");
        QTest::addColumn<int>("pool");
        QTest::newRow("3 of 12") << 3 << 12;
        QTest::newRow("1 of 2") << 1 << 2;
        QTest::newRow("10 of 10: nobody else") << 10 << 10;
        QTest::newRow("12 of 1000") << 12 << 1000;
    }
    void settleFrames() {
        QFETCH(int, winners);
        QFETCH(int, pool);
        QStringList all;
        for (int i = 0; i < pool; ++i)
            all << QStringLiteral("n%1").arg(i);
        const QStringList won = all.mid(0, winners);
        QRandomGenerator random(7);
        const QList<int>& steps = PickSettle::intervals();
        int total = 0;
        for (int i = 0; i < steps.size(); ++i) {
            total += steps[i];
            if (i > 0)
                QVERIFY(steps[i] > steps[i - 1]); // it slows down
            const QStringList frame = PickSettle::frame(won, all, i, random);
            QCOMPARE(frame.size(), winners);
            QCOMPARE(QSet<QString>(frame.begin(), frame.end()).size(), winners);
            // The places already landed show their winners; the others roll
            // with texts that are no winner, when the pool has any.
            int landed = 0;
            while (landed < winners && frame[landed] == won[landed])
                ++landed;
            for (int k = landed; k < winners; ++k)
                QVERIFY(pool == winners || !won.contains(frame[k]));
            if (i == 0 && pool > winners)
                QCOMPARE(landed, 0);
        }
        QVERIFY2(total <= 1000, qPrintable(QString::number(total)));
    }

    // Rounds of up to 12 show winners with a photo as cards; missing files
    // and files that are no picture show the name alone, without a word.
    void winnersWithPhotosStandAsCards_data() {
        QTest::addColumn<QStringList>("files"); // per winner: photo file, "" none
        QTest::addColumn<QList<bool>>("photo"); // per winner: photo shown
        QTest::newRow("all with photos")
            << QStringList{"a.png", "b.jpg", "c.png"} << QList<bool>{true, true, true};
        QTest::newRow("one missing, one not a picture")
            << QStringList{"a.png", "gone.png", "text.png"} << QList<bool>{true, false, false};
        QTest::newRow("one without a photo")
            << QStringList{"", "b.jpg", "c.png"} << QList<bool>{false, true, true};
        QTest::newRow("outside the folder")
            << QStringList{"../a.png", "", ""} << QList<bool>{false, false, false};
        QTest::newRow("none readable")
            << QStringList{"gone.png", "text.png", ""} << QList<bool>{false, false, false};
    }
    void winnersWithPhotosStandAsCards() {
        QFETCH(QStringList, files);
        QFETCH(QList<bool>, photo);
        UiTestEnv env;
        const QString photos = env.dataDir() + "人员照片/";
        QDir().mkpath(photos);
        QImage portrait(300, 400, QImage::Format_RGB32);
        portrait.fill(Qt::blue);
        QVERIFY(portrait.save(photos + "a.png"));
        QVERIFY(portrait.save(photos + "b.jpg"));
        QVERIFY(portrait.save(photos + "c.png"));
        QVERIFY(portrait.save(env.dataDir() + "a.png")); // outside the photo folder
        QFile text(photos + "text.png");
        QVERIFY(text.open(QIODevice::WriteOnly) && text.write("no picture") > 0);
        text.close();
        env.addPrize("一等奖", 3, 3, 1);
        env.addNames({"张三", "李四", "王五"});
        const QStringList names{"张三", "李四", "王五"};
        for (int i = 0; i < names.size(); ++i)
            if (!files[i].isEmpty())
                env.exec("update tb_Name set PicName = '" + files[i] + "' where Title = '" +
                         names[i] + "'");
        DrawScreen frm(testStore());
        frm.show();
        frm.resize(1280, 800);
        QTRY_COMPARE(frm.size(), QSize(1280, 800));
        space(frm);
        space(frm);
        waitForTick(frm);
        const QStringList picks = frm.session().picks();
        space(frm); // stop: all three win
        QVERIFY(Dialogs::Script::texts(Dialogs::Kind::Error).isEmpty());
        QCOMPARE(frm.state(), DrawState::AllDrawn);
        const bool cards = photo.contains(true);
        const QList<AutoLabel*> cardLabels = cardNames(frm);
        if (!cards) {
            QVERIFY(cardLabels.isEmpty());
            QCOMPARE(shownLines(frm), picks); // the names as they stood
            return;
        }
        QVERIFY(pickLabels(frm).isEmpty());
        QCOMPARE(cardLabels.size(), 3);
        QList<QRect> taken;
        const int bar = child<QLabel>(frm, "imgBottom")->y();
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(cardLabels[i]->rawText(), picks[i]);
            QVERIFY(!cardLabels[i]->isElided());
            auto* pic =
                child<QLabel>(frm, qPrintable(QStringLiteral("imgWinnerPhoto%1").arg(i + 1)));
            const bool shown = photo[int(names.indexOf(picks[i]))];
            QCOMPARE(pic->isVisible(), shown);
            if (shown) {
                QVERIFY(pic->geometry().bottom() < cardLabels[i]->y()); // photo above the name
                QVERIFY(pic->height() >= 200);
                QVERIFY(std::abs(pic->width() * 4 - pic->height() * 3) <= 8);
                taken << pic->geometry();
            }
            taken << cardLabels[i]->geometry();
        }
        // A picture of the cards for a person to look at, when asked for.
        const QString shots = qEnvironmentVariable("QUORVA_STAGE_SHOTS");
        if (!shots.isEmpty())
            frm.grab().save(shots + QStringLiteral("/cards-%1.png").arg(QTest::currentDataTag()));
        for (const QRect& r : taken) {
            QVERIFY(frm.rect().contains(r));
            QVERIFY(r.bottom() < bar);
            for (const QRect& o : taken)
                QVERIFY(&o == &r || !o.intersects(r));
        }
        // The next round's picks (or the prompt) replace the cards.
        Dialogs::Script::answerYes(false);
        frm.winnersChanged();
        QVERIFY(cardNames(frm).isEmpty());
    }

    void largeRoundsStayAList() {
        UiTestEnv env;
        QDir().mkpath(env.dataDir() + "人员照片");
        QImage portrait(300, 400, QImage::Format_RGB32);
        portrait.fill(Qt::blue);
        QVERIFY(portrait.save(env.dataDir() + "人员照片/p.png"));
        env.addPrize("一等奖", 13, 13, 1);
        env.addNames(letters(13));
        env.exec("update tb_Name set PicName = 'p.png'");
        DrawScreen frm(testStore());
        frm.show();
        space(frm);
        space(frm);
        waitForTick(frm);
        space(frm);
        QVERIFY(cardNames(frm).isEmpty());
        QCOMPARE(sorted(shownLines(frm)), letters(13));
    }

    // The results as credits: prize headings in their own colour and size,
    // many winners side by side; the centre text keeps the whole results
    // text and carries the credits up the screen.
    void resultsScrollAsCredits() {
        UiTestEnv env;
        env.writeConfig("[Main]\nMainTitle=T\nLuckyWinnerColor=clAqua\n");
        QStringList names;
        for (int i = 1; i <= 61; ++i)
            names << QStringLiteral("王小明%1").arg(i);
        env.addNames(names);
        const QString p1 = env.addPrize("一等奖", 60, 60, 1, "电脑");
        const QString p2 = env.addPrize("二等奖", 1, 1, 2);
        env.exec("update tb_Name set PrizeID = " + p1 + " where id <= 60");
        env.exec("update tb_Name set PrizeID = " + p2 + " where id = 61");
        DrawScreen frm(testStore());
        frm.show();
        frm.resize(1920, 1080);
        QTRY_COMPARE(frm.size(), QSize(1920, 1080));
        Dialogs::Script::answerYes(true);
        frm.showAllResults();
        QCOMPARE(frm.state(), DrawState::ResultsShown);
        auto* lucky = child<AutoLabel>(frm, "lblLucky");
        QVERIFY(lucky->rawText().startsWith("T\r抽奖结果\r"));
        QVERIFY(lucky->rawText().endsWith("\r二等奖（1名）\r王小明61\r"));
        auto* credits = lucky->findChild<ResultsCredits*>();
        QVERIFY(credits && credits->isVisible());
        QCOMPARE(lucky->size(), credits->size());
        QCOMPARE(lucky->x(), (frm.width() - lucky->width()) / 2);
        QCOMPARE(credits->headings().size(), 2);
        QCOMPARE(credits->headings()[0]->rawText(), QStringLiteral("一等奖（60名）"));
        QCOMPARE(textColor(credits->headings()[0]), QColor(Qt::cyan));
        QVERIFY(QFontInfo(credits->headings()[0]->font()).pixelSize() >
                QFontInfo(credits->winnerColumns()[0][0]->font()).pixelSize());
        QVERIFY(credits->winnerColumns()[0].size() >= 3);
        // The credits move with the centre text.
        const int y = lucky->y();
        QTRY_VERIFY_WITH_TIMEOUT(lucky->y() < y, 1000);
        QCOMPARE(credits->mapTo(&frm, QPoint(0, 0)).y(), lucky->y());
        // Back to the draw: the credits go, the prompt stands alone.
        child<QAction>(frm, "NReturnBack")->trigger();
        QVERIFY(!lucky->findChild<ResultsCredits*>());
        QCOMPARE(lucky->text(), QStringLiteral("请按空格键开始抽奖"));
    }

    // 165 lines of results leave the screen in under a minute at the default
    // speed: the distance they travel over the speed.
    void resultsOf165LinesTakeUnderAMinute() {
        UiTestEnv env;
        // The header's 3 lines, then 5 prizes of a heading, an item line and
        // 31 winners, an empty line between two: 172 lines.
        QStringList names;
        for (int i = 1; i <= 155; ++i)
            names << QStringLiteral("王小明%1").arg(i);
        env.addNames(names);
        for (int p = 0; p < 5; ++p) {
            const QString id = env.addPrize(QStringLiteral("奖项%1").arg(p + 1), 31, 31, p + 1,
                                            QStringLiteral("奖品"));
            env.exec(QStringLiteral("update tb_Name set PrizeID = %1 where id > %2 and id <= %3")
                         .arg(id)
                         .arg(p * 31)
                         .arg(p * 31 + 31));
        }
        DrawScreen frm(testStore());
        frm.show();
        frm.resize(1920, 1080);
        QTRY_COMPARE(frm.size(), QSize(1920, 1080));
        space(frm); // every prize drawn: the question
        Dialogs::Script::answerYes(true);
        frm.showAllResults();
        auto* lucky = child<AutoLabel>(frm, "lblLucky");
        const QStringList lines = lucky->rawText().split(QLatin1Char('\r'));
        QVERIFY2(lines.size() - 1 >= 165, qPrintable(QString::number(lines.size() - 1)));
        const int distance = lucky->y() + lucky->height();
        QVERIFY2(distance < 60 * 250, qPrintable(QString::number(distance)));
    }
};

QTEST_MAIN(TestStage)
#include "test_stage.moc"
