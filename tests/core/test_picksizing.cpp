#include "core/draw/PickLayout.h"

#include <QTest>
#include <cmath>

namespace {

// A stand-in for a Chinese font: a Chinese character is as wide as the
// font's pixel size, anything else a little over half of it; lines are 1.3
// times the size apart.
int fakeWidth(const QString& text, int pixelSize) {
    double width = 0;
    for (QChar c : text)
        width += c.unicode() >= 0x2E80 ? pixelSize : 0.55 * pixelSize;
    return int(std::ceil(width));
}
int fakeLineHeight(int pixelSize) {
    return int(std::ceil(1.3 * pixelSize));
}
const PickMeasure kFake{fakeWidth, fakeLineHeight};

QStringList names(int count) {
    static const QStringList pool{QStringLiteral("张伟"), QStringLiteral("王小明"),
                                  QStringLiteral("李秀英"), QStringLiteral("欧阳娜娜"),
                                  QStringLiteral("陈杰")};
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << pool[i % pool.size()] + QString::number(i + 1);
    return out;
}

// Where picks may stand on a screen: the width less the margins, the height
// less the titles above and the bottom bar below.
QSize freeArea(const QSize& screen) {
    return QSize(screen.width() - 16, screen.height() - 230);
}

// The configured 35 points at 96 dots per inch, and a fifth of the screen.
PickLimits limitsFor(const QSize& screen) {
    return PickLimits{47, screen.height() / 5, 12};
}

int widest(const QStringList& picks, int pixelSize) {
    int w = 0;
    for (const QString& p : picks)
        w = std::max(w, fakeWidth(p, pixelSize));
    return w;
}

// True when `layout` holds every pick whole inside `area` without overlap.
bool holdsWhole(const PickLayout& layout, const QStringList& picks, const QSize& area) {
    const int n = int(picks.size());
    return layout.whole && layout.columns * layout.rows >= n &&
           (layout.columns - 1) * layout.rows < n && // no empty column
           layout.columnWidth >= widest(picks, layout.pixelSize) &&
           layout.lineHeight >= fakeLineHeight(layout.pixelSize) && layout.gap > 0 &&
           layout.block.width() ==
               layout.columns * layout.columnWidth + (layout.columns - 1) * layout.gap &&
           layout.block.height() == layout.rows * layout.lineHeight &&
           layout.block.width() <= area.width() && layout.block.height() <= area.height();
}

} // namespace

// The size and columns of a round's picks on the draw screen.
class TestPickSizing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyRoundFitsWholeAtTheLargestSize_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("atLeast"); // pixels
        const QSize screens[] = {QSize(1024, 768), QSize(1280, 800), QSize(1920, 1080)};
        for (const QSize& s : screens) {
            for (int count : {1, 2, 5, 12, 13, 50, 100}) {
                // One winner fills a fifth of the height; 50 on a large
                // screen reach 5 % of it; otherwise at least the configured size.
                int atLeast = count == 1 ? s.height() / 5 : count <= 13 ? 47 : 12;
                if (count == 50 && s == QSize(1920, 1080))
                    atLeast = 54;
                QTest::addRow("%dx%d, %d", s.width(), s.height(), count) << s << count << atLeast;
            }
        }
    }
    void everyRoundFitsWholeAtTheLargestSize() {
        QFETCH(QSize, screen);
        QFETCH(int, count);
        QFETCH(int, atLeast);
        const QStringList picks = names(count);
        const QSize area = freeArea(screen);
        const PickLimits limits = limitsFor(screen);
        const PickLayout layout = choosePickLayout(picks, area, limits, kFake);
        QVERIFY(holdsWhole(layout, picks, area));
        QVERIFY2(layout.pixelSize >= atLeast, qPrintable(QString::number(layout.pixelSize)));
        QVERIFY(layout.pixelSize <= std::max(limits.ceilingPixels, limits.floorPixels));
        // One size larger would not fit (or would pass the ceiling).
        if (layout.pixelSize < limits.ceilingPixels) {
            PickLimits bigger = limits;
            bigger.minimumPixels = bigger.floorPixels = layout.pixelSize + 1;
            bigger.ceilingPixels = layout.pixelSize + 1;
            const PickLayout larger = choosePickLayout(picks, area, bigger, kFake);
            // Larger only in more columns than the single one kept.
            QVERIFY(!holdsWhole(larger, picks, area) ||
                    (layout.columns == 1 && larger.columns > 1));
        }
    }

    // The configured size counts above the ceiling when it fits; when it
    // does not, the picks get smaller rather than leave the screen.
    void theConfiguredSizeIsAFloorWhenItFits_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("floor");
        QTest::addColumn<int>("ceiling");
        QTest::addColumn<int>("expected");
        QTest::newRow("floor above the ceiling") << 1 << 90 << 60 << 90;
        QTest::newRow("ceiling above the floor") << 1 << 40 << 60 << 60;
        QTest::newRow("floor too large for the round") << 100 << 90 << 60 << -1;
    }
    void theConfiguredSizeIsAFloorWhenItFits() {
        QFETCH(int, count);
        QFETCH(int, floor);
        QFETCH(int, ceiling);
        QFETCH(int, expected);
        const QStringList picks = names(count);
        const QSize area(1000, 540);
        const PickLayout layout =
            choosePickLayout(picks, area, PickLimits{floor, ceiling, 12}, kFake);
        QVERIFY(holdsWhole(layout, picks, area));
        if (expected > 0)
            QCOMPARE(layout.pixelSize, expected);
        else
            QVERIFY(layout.pixelSize < floor && layout.pixelSize >= 12);
    }

    // More picks than the screen holds at the smallest size: all of them are
    // still laid out, inside the width, with the names to be cut short.
    void tooManyPicksShareTheWidth() {
        const QStringList picks = names(3000);
        const QSize area(1008, 538);
        const PickLayout layout = choosePickLayout(picks, area, PickLimits{47, 153, 12}, kFake);
        QVERIFY(!layout.whole);
        QCOMPARE(layout.pixelSize, 12);
        QVERIFY(layout.columns * layout.rows >= int(picks.size()));
        QVERIFY(layout.block.width() <= area.width());
        QVERIFY(layout.block.height() <= area.height());
    }

    // One very long text among ordinary names makes the columns wider and
    // the size smaller, but still whole.
    void aLongTextIsShownWhole() {
        QStringList picks = names(20);
        picks[17] = QStringLiteral("北京市朝阳区某某科技有限公司市场部王小明");
        const QSize area(1904, 850);
        const PickLayout layout = choosePickLayout(picks, area, PickLimits{47, 216, 12}, kFake);
        QVERIFY(holdsWhole(layout, picks, area));
        QVERIFY(layout.columnWidth >= fakeWidth(picks[17], layout.pixelSize));
    }

    void noPicks() {
        const PickLayout layout =
            choosePickLayout({}, QSize(1000, 500), PickLimits{47, 153, 12}, kFake);
        QCOMPARE(layout.columns, 0);
        QCOMPARE(layout.pixelSize, 47);
    }
};

QTEST_GUILESS_MAIN(TestPickSizing)
#include "test_picksizing.moc"
