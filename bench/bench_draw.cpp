// How the draw screen copes with a large participant list: loading the
// candidate pool at a round's start, one rolling tick, and a stop that
// records a round of 30 winners.
#include "BenchSupport.h"

#include "app/ufrmMain.h"

#include <QTest>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

void BM_StartRound(benchmark::State& state) {
    BenchData data(int(state.range(0)));
    TFrmMain frm;
    frm.show();
    QTest::keyClick(&frm, Qt::Key_Space); // select the prize
    for (auto _ : state) {
        QTest::keyClick(&frm, Qt::Key_Space); // start: loads the pool
        state.PauseTiming();
        frm.tmrPreview->stop();
        QTest::keyClick(&frm, Qt::Key_Space); // stop before any tick: records nobody
        state.ResumeTiming();
    }
    state.counters["candidates"] = double(frm.FCandidates.size());
}
BENCHMARK(BM_StartRound)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RollingTick(benchmark::State& state) {
    BenchData data(100000);
    TFrmMain frm;
    frm.show();
    QTest::keyClick(&frm, Qt::Key_Space);
    QTest::keyClick(&frm, Qt::Key_Space);
    frm.tmrPreview->stop();
    for (auto _ : state)
        QMetaObject::invokeMethod(frm.tmrPreview, "timeout", Qt::DirectConnection);
    state.counters["picks"] = double(frm.FRoundPicks.size());
}
BENCHMARK(BM_RollingTick)->Unit(benchmark::kMicrosecond);

void BM_StopAndRecord30(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        BenchData data(100000);
        {
            TFrmMain frm;
            frm.show();
            QTest::keyClick(&frm, Qt::Key_Space);
            QTest::keyClick(&frm, Qt::Key_Space);
            QTRY_VERIFY(frm.FRoundPicks.size() == 30);
            state.ResumeTiming();
            QTest::keyClick(&frm, Qt::Key_Space); // stop: 30 durable commits
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StopAndRecord30)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
