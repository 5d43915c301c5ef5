// The stop of a round in the verifiable draw: every participant of the pool
// scored under the draw's key and the first 100 picked. Compare with
// BM_EngineScan, which reads the same pool's texts from the data file.
#include "BenchSupport.h"

#include "core/draw/DrawSession.h"
#include "core/verify/VerifiableDraw.h"
#include "core/verify/VerifyScheme.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>

namespace {

void BM_VerifiableScores(benchmark::State& state) {
    QList<VerifyScheme::PoolEntry> pool;
    pool.reserve(state.range(0));
    for (qint64 i = 1; i <= state.range(0); ++i)
        pool << VerifyScheme::PoolEntry{"P" + QByteArray::number(i), 1};
    const QByteArray key = VerifyScheme::drawKey(QByteArray(32, '\x5a'), 1);
    qsizetype drawn = 0;
    for (auto _ : state)
        drawn = VerifyScheme::winners(key, pool, 100).size();
    state.counters["winners"] = double(drawn);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// The scores are made on every core: the CPU time counts all of them.
BENCHMARK(BM_VerifiableScores)
    ->Arg(100000)
    ->Arg(1000000)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The whole stop as the program makes it: the pool built from the roster's
// state, then scored and picked.
void BM_VerifiableDrawStop(benchmark::State& state) {
    QList<VerifyScheme::RosterEntry> roster;
    roster.reserve(state.range(0));
    for (qint64 i = 1; i <= state.range(0); ++i)
        roster << VerifyScheme::RosterEntry{QStringLiteral("P%1").arg(i), QString(), 1};
    const QList<VerifyScheme::PrizeEntry> prizes = {{1,
                                                     QStringLiteral("1"),
                                                     QStringLiteral("一等奖"),
                                                     QStringLiteral("100"),
                                                     QStringLiteral("100"),
                                                     {},
                                                     {}}};
    VerifiableDraw draw;
    QString error;
    draw.load(VerifyScheme::rosterText(roster), VerifyScheme::prizeText(prizes, true), &error);
    draw.setSeed(QByteArray(32, '\x5a'));
    qsizetype drawn = 0;
    for (auto _ : state)
        drawn = draw.drawWinners(1, 100).size();
    state.counters["winners"] = double(drawn);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_VerifiableDrawStop)
    ->Arg(1000000)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// Space to the winners at the stop of a round of 100 in a verifiable draw at
// 1,000,000 participants, as the draw screen does it: the winners are worked
// out while the names roll (range(1) ms of rolling), the stop waits for what
// is left of that, brings the prizes up to date and records the round.
void BM_VerifiableRoundStop(benchmark::State& state) {
    BenchData data(int(state.range(0)), 100000, 100);
    DrawSession s(benchStore());
    const QString refused = s.verifiable().commit(true);
    if (!refused.isEmpty() || !s.verifiable().confirm(QStringLiteral("31415")).isEmpty()) {
        state.SkipWithError("no commitment");
        return;
    }
    qsizetype drawn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.selectNextPrize();
        s.startRound();
        s.tick();
        std::this_thread::sleep_for(std::chrono::milliseconds(state.range(1)));
        state.ResumeTiming();
        drawn = s.stopRound().recorded.size();
    }
    state.counters["winners"] = double(drawn);
}
BENCHMARK(BM_VerifiableRoundStop)
    ->Args({1000000, 0})
    ->Args({1000000, 3000})
    ->Args({1000000, 8000})
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
