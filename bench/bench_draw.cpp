// How the draw copes with a large participant list: loading the candidate
// pool at a round's start, one rolling tick, and a stop that records a round
// of 30 or 2,000 winners. Measured on the draw session itself, without a screen.
#include "BenchSupport.h"

#include "core/draw/DrawSession.h"

#include <benchmark/benchmark.h>

namespace {

void BM_StartRound(benchmark::State& state) {
    BenchData data(int(state.range(0)));
    DrawSession session(benchStore());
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

// One tick of a round of `range(1)` places from a pool of `range(0)`; the
// screen's timer allows it 100 ms.
void BM_RollingTick(benchmark::State& state) {
    const int round = int(state.range(1));
    BenchData data(int(state.range(0)), round, round);
    DrawSession session(benchStore());
    session.selectNextPrize();
    session.startRound();
    for (auto _ : state)
        session.tick();
    state.counters["picks"] = double(session.picks().size());
}
BENCHMARK(BM_RollingTick)->Args({100000, 30})->Args({100000, 1000})->Unit(benchmark::kMicrosecond);

void BM_StopAndRecord30(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        BenchData data(100000);
        DrawSession session(benchStore());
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
    DrawSession session(benchStore());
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

// The results text under the title once 10,000 winners are recorded, spread
// over prizes of 100 places.
void BM_BuildResults(benchmark::State& state) {
    const int winners = int(state.range(0));
    const int perPrize = 100;
    BenchData data(100000, perPrize, perPrize);
    execSql(QStringLiteral("insert into tb_Prize(Title, AllNum, PerNum, PrizeTitle, PicName, "
                           "Sort) with recursive c(x) as (select 2 union all select x + 1 "
                           "from c where x < %1) select '奖项' || x, %2, %2, '奖品' || x, '', x "
                           "from c")
                .arg(winners / perPrize)
                .arg(perPrize),
            kDatabaseFile);
    execSql(QStringLiteral("update tb_Name set PrizeID = (id - 1) / %1 + 1 where id <= %2")
                .arg(perPrize)
                .arg(winners),
            kDatabaseFile);
    DrawSession session(benchStore());
    qsizetype length = 0;
    for (auto _ : state)
        length = session.resultsText(QStringLiteral("年会抽奖")).size();
    state.counters["winners"] = winners;
    state.counters["chars"] = double(length);
}
BENCHMARK(BM_BuildResults)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
