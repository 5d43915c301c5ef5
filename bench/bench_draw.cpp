// How the draw copes with a large participant list: loading the candidate
// pool at a round's start, one rolling tick, and a stop that records a round
// of 30 or 2,000 winners. Measured on the draw session itself, without a screen.
#include "BenchSupport.h"

#include "core/draw/DrawSession.h"

#include <benchmark/benchmark.h>

namespace {

void BM_StartRound(benchmark::State& state) {
    BenchData data(int(state.range(0)));
    DrawSession session;
    session.selectNextPrize();
    for (auto _ : state) {
        session.startRound(); // loads the pool
        state.PauseTiming();
        session.stopRound(); // no tick ran: records nobody
        state.ResumeTiming();
    }
    state.counters["candidates"] = double(session.candidates().size());
}
BENCHMARK(BM_StartRound)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RollingTick(benchmark::State& state) {
    BenchData data(100000);
    DrawSession session;
    session.selectNextPrize();
    session.startRound();
    for (auto _ : state)
        session.tick();
    state.counters["picks"] = double(session.picks().size());
}
BENCHMARK(BM_RollingTick)->Unit(benchmark::kMicrosecond);

void BM_StopAndRecord30(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        BenchData data(100000);
        DrawSession session;
        session.selectNextPrize();
        session.startRound();
        session.tick();
        state.ResumeTiming();
        session.stopRound(); // one durable transaction
    }
}
BENCHMARK(BM_StopAndRecord30)->Iterations(3)->Unit(benchmark::kMillisecond);

// A stop that records a whole round of `range(0)` winners, durably (wall
// time: the cost is in waiting for the disk).
void BM_RecordRound(benchmark::State& state) {
    const int round = int(state.range(0));
    BenchData data(100000, round, round);
    DrawSession session;
    for (auto _ : state) {
        state.PauseTiming();
        session.clearWinners();
        session.selectNextPrize();
        session.startRound();
        session.tick();
        state.ResumeTiming();
        session.stopRound();
    }
    state.counters["winners"] = round;
}
BENCHMARK(BM_RecordRound)
    ->Arg(30)
    ->Arg(2000)
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
