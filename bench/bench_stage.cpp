// The stage while a round of 100 rolls on a 1920 x 1080 screen: choosing the
// size of the names (a fresh choice, as at a round's start or a resize), and
// one whole frame (a tick's picks laid out and painted), which must stay
// well inside the 100 ms tick.
#include "core/draw/PickLayout.h"
#include "ui/common/AutoLabel.h"
#include "ui/common/WidgetHelpers.h"
#include "ui/draw/PickBoard.h"
#include "ui/draw/PickSettle.h"
#include "ui/draw/ResultsCredits.h"

#include <QElapsedTimer>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QWidget>
#include <benchmark/benchmark.h>

namespace {

QStringList benchPicks(int count, int seed) {
    static const QStringList pool{QStringLiteral("张伟"), QStringLiteral("王小明"),
                                  QStringLiteral("李秀英"), QStringLiteral("欧阳娜娜"),
                                  QStringLiteral("陈杰（市场部）")};
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << pool[(i + seed) % pool.size()] + QString::number(1000 + (i * 7919 + seed) % 9000);
    return out;
}

QFont luckyFont() {
    QFont f = familyFont(QStringLiteral("Tahoma"));
    f.setPointSize(35);
    return f;
}

void BM_ChoosePickFont(benchmark::State& state) {
    const QStringList picks = benchPicks(int(state.range(0)), 0);
    const QFont font = luckyFont();
    int pixels = 0;
    for (auto _ : state)
        pixels = pickLayoutFor(picks, font, QSize(1904, 860), 1080).pixelSize;
    state.counters["pixels"] = pixels;
}
BENCHMARK(BM_ChoosePickFont)->Arg(100)->Unit(benchmark::kMillisecond);

// One rolling frame: new picks on the board and the whole screen painted.
// The slowest frame is reported as well as the mean.
void BM_RollingFrame(benchmark::State& state) {
    QWidget screen;
    screen.resize(1920, 1080);
    auto* lucky = new AutoLabel(&screen);
    lucky->setObjectName(QStringLiteral("lblLucky"));
    lucky->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    PickBoard board(lucky, &screen);
    const QFont font = luckyFont();
    const QRect area(8, 168, 1904, 860);
    QImage frame(screen.size(), QImage::Format_ARGB32_Premultiplied);
    int seed = 0;
    double slowest = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        board.show(benchPicks(int(state.range(0)), ++seed), font, area, 90);
        QPainter painter(&frame);
        screen.render(&painter);
        painter.end();
        slowest = std::max(slowest, t.nsecsElapsed() / 1e6);
    }
    state.counters["slowest_ms"] = slowest;
    state.counters["pixels"] = board.pixelSize();
}
BENCHMARK(BM_RollingFrame)->Arg(100)->Unit(benchmark::kMillisecond);

// One frame of the settle after a stop: the frame's texts chosen, laid out
// and painted; the settle's frames come 50 to 240 ms apart.
void BM_SettleFrame(benchmark::State& state) {
    QWidget screen;
    screen.resize(1920, 1080);
    auto* lucky = new AutoLabel(&screen);
    lucky->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    PickBoard board(lucky, &screen);
    const QFont font = luckyFont();
    const QRect area(8, 168, 1904, 860);
    const QStringList pool = benchPicks(1000, 0);
    const QStringList winners = pool.mid(0, int(state.range(0)));
    QRandomGenerator random(1);
    QImage frame(screen.size(), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    double slowest = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QStringList shown =
            PickSettle::frame(winners, pool, step++ % int(PickSettle::intervals().size()), random);
        board.show(shown, font, area, 90);
        QPainter painter(&frame);
        screen.render(&painter);
        painter.end();
        slowest = std::max(slowest, t.nsecsElapsed() / 1e6);
    }
    state.counters["slowest_ms"] = slowest;
}
BENCHMARK(BM_SettleFrame)->Arg(100)->Unit(benchmark::kMillisecond);

// The results credits of 5 prizes of 33 winners (165 lines) built for the screen.
void BM_BuildCredits(benchmark::State& state) {
    QString text = QStringLiteral("年会\r抽奖结果\r") + QString(26, QChar(0xA8));
    const QStringList names = benchPicks(165, 3);
    for (int p = 0; p < 5; ++p) {
        text += QStringLiteral("\r奖项%1（33名）\r").arg(p + 1);
        for (int i = 0; i < 33; ++i)
            text += names[p * 33 + i] + QStringLiteral("\r");
    }
    QWidget screen;
    screen.resize(1920, 1080);
    auto* credits = new ResultsCredits(&screen);
    for (auto _ : state)
        credits->build(text, 1920, luckyFont(), Qt::yellow, Qt::white);
    state.counters["height_px"] = credits->height();
}
BENCHMARK(BM_BuildCredits)->Unit(benchmark::kMillisecond);

} // namespace
