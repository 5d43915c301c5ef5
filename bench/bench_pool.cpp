// The candidate pool at a round's start against the engine's own limit:
// reading the same texts with one prepared statement.
#include "BenchSupport.h"

#include "core/store/Connection.h"
#include "core/store/Schema.h"
#include "core/store/Statements.h"
#include "core/store/Store.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

void BM_LoadCandidatePool(benchmark::State& state) {
    BenchData data(int(state.range(0)));
    qsizetype size = 0;
    for (auto _ : state)
        size = benchStore().candidates(true).size();
    state.counters["candidates"] = double(size);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadCandidatePool)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Opens its own connection to the same file, bypassing the store. The statement is prepared once,
// so the timed loop holds only stepping and UTF-8 conversion.
void BM_EngineScan(benchmark::State& state) {
    BenchData data(int(state.range(0)));
    sqlite3* db = nullptr;
    sqlite3_open(appFilePath(kDatabaseFile).toUtf8().constData(), &db);
    const QByteArray key = databaseKey();
    // The key is applied before anything is prepared, since the data file is read through it.
    sqlite3_key(db, key.constData(), int(key.size()));
    sqlite3_stmt* st = nullptr;
    // Rows with no prize, whether PrizeID is NULL or empty, are the texts compared against the
    // store's pool.
    sqlite3_prepare_v2(db, "select Title from tb_Name where PrizeID is null or PrizeID = ''", -1,
                       &st, nullptr);
    qsizetype size = 0;
    for (auto _ : state) {
        QStringList texts;
        while (sqlite3_step(st) == SQLITE_ROW)
            texts << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                                       sqlite3_column_bytes(st, 0));
        // Rewinds the statement so the next iteration reads from the first row again.
        sqlite3_reset(st);
        size = texts.size();
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.counters["candidates"] = double(size);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EngineScan)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
