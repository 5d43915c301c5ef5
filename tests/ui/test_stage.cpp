#include "TestSupport.h"

#include "core/support/RandomSource.h"
#include "ui/common/AutoLabel.h"
#include "ui/common/Dialogs.h"
#include "ui/draw/DrawScreen.h"

#include <QDir>
#include <QFontInfo>
#include <QImage>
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

} // namespace

// The draw screen as a stage: the winners in their own colour, masked texts,
// the pool's size while rolling, the prize large beside the picks.
class TestStage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { RandomSource::seed(20261213); }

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
        space(frm); // the next round: the winners have left the pool
        QCOMPARE(pool->rawText(), QStringLiteral("参与抽奖 3 人"));
    }

    void prizeStandsLargeBesideThePicks_data() {
        QTest::addColumn<QSize>("screen");
        QTest::newRow("1024x768") << QSize(1024, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void prizeStandsLargeBesideThePicks() {
        QFETCH(QSize, screen);
        UiTestEnv env;
        env.writeConfig("[Main]\nHidePrizeNameAndPic=0\n");
        QDir().mkpath(env.dataDir() + "奖品图片");
        QImage pic(400, 300, QImage::Format_RGB32);
        pic.fill(Qt::red);
        QVERIFY(pic.save(env.dataDir() + "奖品图片/p.png"));
        env.addPrize("一等奖", 10, 3, 1, "笔记本电脑", "p.png");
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
        QCOMPARE(caption->rawText(), QStringLiteral("奖项：一等奖\r奖品：笔记本电脑"));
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
        QVERIFY(QFontInfo(caption->font()).pixelSize() >= screen.height() / 20);
        QVERIFY(std::abs(picture->width() * 3 - picture->height() * 4) <= 8);
        if (screen.width() >= 1920)
            QVERIFY(picture->width() > 325);
        QCOMPARE(picture->y(), caption->y() + caption->height() + 5);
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
