// Participants with several tickets against the same list where everyone
// holds one: loading the pool at a round's start, and a round of 100 (its
// last tick and the stop that records it), at 1,000,000 participants.
#include "BenchSupport.h"

#include "core/draw/DrawSession.h"

#include <benchmark/benchmark.h>

namespace {

enum TicketMix { NoCounts = 0, AllOne = 1, Mixed = 2 };

void setTickets(int mix) {
    if (mix == AllOne)
        execSql(QStringLiteral("update tb_Name set Tickets = 1"), kDatabaseFile);
    else if (mix == Mixed) // 1, 2, 5 and 10 tickets
        execSql(QStringLiteral("update tb_Name set Tickets = case id % 4 when 0 then 1 "
                               "when 1 then 2 when 2 then 5 else 10 end"),
                kDatabaseFile);
}

void BM_LoadPoolWithTickets(benchmark::State& state) {
    BenchData data(int(state.range(0)), 100, 100);
    setTickets(int(state.range(1)));
    DrawSession session(benchStore());
    session.selectNextPrize();
    for (auto _ : state) {
        session.startRound(); // loads the pool
        state.PauseTiming();
        session.stopRound(); // no tick ran: records nobody
        state.ResumeTiming();
    }
    state.counters["candidates"] = double(session.candidates().size());
    state.counters["weighted"] = session.candidateTickets().empty() ? 0 : 1;
}
BENCHMARK(BM_LoadPoolWithTickets)
    ->ArgsProduct({{1000000}, {NoCounts, AllOne, Mixed}})
    ->Unit(benchmark::kMillisecond);

// The tick that shows the round's 100 names and the stop that records them.
void BM_StopRoundOf100WithTickets(benchmark::State& state) {
    BenchData data(int(state.range(0)), 100, 100);
    setTickets(int(state.range(1)));
    DrawSession session(benchStore());
    for (auto _ : state) {
        state.PauseTiming();
        session.clearWinners();
        session.selectNextPrize();
        session.startRound();
        state.ResumeTiming();
        session.tick();
        session.stopRound();
    }
    state.counters["winners"] = double(session.picks().size());
}
BENCHMARK(BM_StopRoundOf100WithTickets)
    ->ArgsProduct({{1000000}, {NoCounts, AllOne, Mixed}})
    ->Iterations(5)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The weighted pick alone, from a pool of a million: the first tick of a
// pool also sums its tickets once.
void BM_WeightedTick(benchmark::State& state) {
    BenchData data(int(state.range(0)), 100, 100);
    setTickets(int(state.range(1)));
    DrawSession session(benchStore());
    session.selectNextPrize();
    session.startRound();
    for (auto _ : state)
        session.tick();
    state.counters["picks"] = double(session.picks().size());
}
BENCHMARK(BM_WeightedTick)
    ->ArgsProduct({{1000000}, {NoCounts, Mixed}})
    ->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// A million participants in 40 groups; the prize is limited to the group of
// the last entries, or to a group nobody belongs to (then skipped).
void BM_SelectLimitedPrize(benchmark::State& state) {
    BenchData data(int(state.range(0)), 100, 100);
    execSql(QStringLiteral("update tb_Name set GroupName = 'G' || (id * 40 / %1)")
                .arg(state.range(0) + 1),
            kDatabaseFile);
    execSql(state.range(1) ? QStringLiteral("update tb_Prize set Groups = 'nobody'")
                           : QStringLiteral("update tb_Prize set Groups = 'G39'"),
            kDatabaseFile);
    DrawSession session(benchStore());
    for (auto _ : state)
        session.selectNextPrize();
    state.counters["ready"] = session.state() == DrawState::Ready ? 1 : 0;
}
BENCHMARK(BM_SelectLimitedPrize)->ArgsProduct({{1000000}, {0, 1}})->Unit(benchmark::kMillisecond);

// The groups the prize editor offers.
void BM_GroupNames(benchmark::State& state) {
    BenchData data(int(state.range(0)));
    execSql(QStringLiteral("update tb_Name set GroupName = 'G' || (id % 40)"), kDatabaseFile);
    qsizetype groups = 0;
    for (auto _ : state)
        groups = benchStore().groupNames().size();
    state.counters["groups"] = double(groups);
}
BENCHMARK(BM_GroupNames)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
