#include "TestSupport.h"

#include "core/support/RandomSource.h"
#include "ui/common/AutoLabel.h"
#include "ui/common/Dialogs.h"
#include "ui/draw/DrawScreen.h"

#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <QTest>
#include <QTimer>

namespace {

// Participants as events name them: Chinese names, longer ones with a
// department, Latin names.
QStringList participants(int count, bool ordinary = false) {
    QStringList out;
    for (int i = 1; i <= count; ++i) {
        if (ordinary)
            out << QStringLiteral("王小明%1").arg(i);
        else if (i % 7 == 0)
            out << QStringLiteral("李四（财务部）%1").arg(i);
        else if (i % 5 == 0)
            out << QStringLiteral("Ana María %1").arg(i);
        else
            out << QStringLiteral("王小明%1").arg(i);
    }
    return out;
}

// The labels that show picks: the centre text and its extra columns, left
// to right.
QList<AutoLabel*> pickLabels(DrawScreen& frm) {
    QList<AutoLabel*> out;
    for (AutoLabel* l : frm.findChildren<AutoLabel*>())
        if (l->objectName().startsWith(QStringLiteral("lblLucky")) && l->isVisible())
            out << l;
    std::sort(out.begin(), out.end(), [](AutoLabel* a, AutoLabel* b) { return a->x() < b->x(); });
    return out;
}

QStringList linesOf(const AutoLabel* label) {
    return label->text().split(QLatin1Char('\n'));
}

// Waits for the next complete set of picks, then holds it still.
QStringList holdNextPicks(DrawScreen& frm) {
    const int ticks = frm.session().tickCount();
    if (!QTest::qWaitFor([&] { return frm.session().tickCount() > ticks; }, 3000))
        qWarning("no tick came");
    child<QTimer>(frm, "tmrPreview")->stop();
    return frm.session().picks();
}

void space(DrawScreen& frm) {
    QTest::keyClick(&frm, Qt::Key_Space);
}

QRect rectOf(QWidget* w) {
    return w->geometry();
}

} // namespace

// Every pick of a round stands whole in the free part of the draw screen:
// below the titles, above the bottom bar, clear of the prize caption and
// picture, and no two overlap.
class TestPickLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { RandomSource::seed(20261212); }

    void everyPickIsWholeAndInTheFreeArea_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("round");
        QTest::addColumn<bool>("prizeShown");
        QTest::addColumn<bool>("ordinary"); // ordinary names only
        QTest::addColumn<int>("atLeast");   // pixel size of the names
        for (const QSize& screen : {QSize(1024, 768), QSize(1280, 800), QSize(1920, 1080)}) {
            for (int round : {1, 2, 5, 12, 13, 30, 50, 100}) {
                // One winner fills a fifth of the height; up to 13 never go
                // below the configured 35 points.
                const int atLeast = round == 1 ? screen.height() / 5 : round <= 13 ? 46 : 12;
                QTest::addRow("%dx%d, %d", screen.width(), screen.height(), round)
                    << screen << round << false << false << atLeast;
            }
            // With the prize on the screen: a round of 15 still at the
            // configured size; 100 readable, at least 2.3 % of the height.
            for (int round : {15, 100})
                QTest::addRow("%dx%d, %d, prize caption", screen.width(), screen.height(), round)
                    << screen << round << true << false
                    << (round == 15 ? 38 : screen.height() * 23 / 1000);
        }
        // 50 ordinary names on a large screen: 5 % of its height.
        QTest::addRow("1920x1080, 50 ordinary names")
            << QSize(1920, 1080) << 50 << false << true << 54;
    }
    void everyPickIsWholeAndInTheFreeArea() {
        QFETCH(QSize, screen);
        QFETCH(int, round);
        QFETCH(bool, prizeShown);
        QFETCH(bool, ordinary);
        QFETCH(int, atLeast);
        UiTestEnv env;
        if (prizeShown) {
            env.writeConfig("[Main]\nHidePrizeNameAndPic=0\n");
            QDir().mkpath(env.dataDir() + "奖品图片");
            QImage pic(40, 30, QImage::Format_RGB32);
            pic.fill(Qt::red);
            QVERIFY(pic.save(env.dataDir() + "奖品图片/p.png"));
        }
        env.addPrize("一等奖", round, round, 1, "笔记本电脑", "p.png");
        env.addNames(participants(round + 20, ordinary));
        DrawScreen frm(testStore());
        frm.show();
        frm.resize(screen);
        QTRY_COMPARE(frm.size(), screen);
        space(frm);
        space(frm);
        const QStringList picks = holdNextPicks(frm);
        QCOMPARE(picks.size(), round);

        // The free area, as the audience sees the screen.
        const int top = std::max(rectOf(child<AutoLabel>(frm, "lblMainTitle")).bottom(),
                                 rectOf(child<AutoLabel>(frm, "lblSubTitle")).bottom()) +
                        1;
        const QRect freeArea(QPoint(0, top),
                             QPoint(frm.width() - 1, child<QLabel>(frm, "imgBottom")->y() - 1));
        QList<QRect> obstacles;
        if (prizeShown) {
            QVERIFY(child<AutoLabel>(frm, "lblPrizeTitle")->isVisible());
            obstacles << rectOf(child<AutoLabel>(frm, "lblPrizeTitle"))
                      << rectOf(child<QLabel>(frm, "imgPrizePic"))
                      << rectOf(child<AutoLabel>(frm, "lblPrizeCount"));
            // The prize stands inside the screen, clear of the titles.
            for (const QRect& r : obstacles) {
                QVERIFY(QRect(QPoint(0, 0),
                              QPoint(frm.width() - 1, child<QLabel>(frm, "imgBottom")->y() - 1))
                            .contains(r));
                for (const char* title : {"lblMainTitle", "lblSubTitle"})
                    QVERIFY(!r.intersects(rectOf(child<AutoLabel>(frm, title))));
            }
        }

        const QList<AutoLabel*> labels = pickLabels(frm);
        QStringList shown;
        for (AutoLabel* label : labels) {
            const QRect r = rectOf(label);
            const QString name = label->objectName();
            QVERIFY2(freeArea.contains(r), qPrintable(name + " leaves the free area " +
                                                      QString("%1,%2 %3x%4 in %5,%6 %7x%8")
                                                          .arg(r.x())
                                                          .arg(r.y())
                                                          .arg(r.width())
                                                          .arg(r.height())
                                                          .arg(freeArea.x())
                                                          .arg(freeArea.y())
                                                          .arg(freeArea.width())
                                                          .arg(freeArea.height())));
            // The label is large enough for all of its text: every pick whole.
            QVERIFY2(r.width() >= label->sizeHint().width() &&
                         r.height() >= label->sizeHint().height(),
                     qPrintable(name + " cuts its text"));
            for (const QRect& o : obstacles)
                QVERIFY2(!r.intersects(o), qPrintable(name + " covers the prize"));
            for (AutoLabel* other : labels)
                if (other != label)
                    QVERIFY2(!r.intersects(rectOf(other)), qPrintable(name + " overlaps"));
            QVERIFY2(!label->isElided(), qPrintable(name + " is cut short"));
            // One size for every column.
            QCOMPARE(QFontInfo(label->font()).pixelSize(),
                     QFontInfo(labels[0]->font()).pixelSize());
            shown += linesOf(label);
        }
        QCOMPARE(shown, picks); // every pick once, in pick order
        const int pixels = QFontInfo(labels[0]->font()).pixelSize();
        QVERIFY2(pixels >= atLeast, qPrintable(QString::number(pixels)));
        QVERIFY(pixels <= std::max(screen.height() / 5, 47));
    }

    // The names grow as the round gets smaller; a round keeps one size from
    // its first tick to the stop; the results go back to the configured font.
    void namesAreSizedToTheRound() {
        UiTestEnv env;
        env.addPrize("一等奖", 30, 3, 1);
        env.addNames(participants(40));
        DrawScreen frm(testStore());
        frm.show();
        frm.resize(1920, 1080);
        QTRY_COMPARE(frm.size(), QSize(1920, 1080));
        space(frm);
        space(frm);
        QCOMPARE(holdNextPicks(frm).size(), 3);
        AutoLabel* lucky = child<AutoLabel>(frm, "lblLucky");
        const int three = QFontInfo(lucky->font()).pixelSize();
        QVERIFY2(three > 47, qPrintable(QString::number(three))); // above the configured 35 points

        child<QTimer>(frm, "tmrPreview")->start();
        const QStringList last = holdNextPicks(frm);
        QCOMPARE(QFontInfo(lucky->font()).pixelSize(), three); // the same size tick after tick
        env.exec("update tb_Prize set PerNum = 20, AllNum = 23");
        space(frm); // stop: 3 recorded, the last round has 20
        QStringList shown;
        for (AutoLabel* l : pickLabels(frm)) {
            QCOMPARE(QFontInfo(l->font()).pixelSize(), three); // no jump at the stop
            shown += linesOf(l);
        }
        QCOMPARE(shown, last);

        space(frm); // the next round comes on
        space(frm);
        QCOMPARE(holdNextPicks(frm).size(), 20);
        const QList<AutoLabel*> labels = pickLabels(frm);
        QVERIFY(labels.size() >= 2);
        const int twenty = QFontInfo(labels[0]->font()).pixelSize();
        QVERIFY(twenty < three);
        QVERIFY(twenty >= 46);

        // The results: the centre text alone, in its own font.
        space(frm); // the last stop
        Dialogs::Script::answerYes(true);
        frm.showAllResults();
        QCOMPARE(frm.state(), DrawState::ResultsShown);
        QCOMPARE(pickLabels(frm), QList<AutoLabel*>({lucky}));
        QCOMPARE(lucky->font().pointSize(), 35);
    }
};

QTEST_MAIN(TestPickLayout)
#include "test_picklayout.moc"
