// How the participant list copes with 100,000 entries: a full reload of the
// window's grid from the database, and filling a grid without the database.
// Both report the resident memory that the filled grid holds.
#include "BenchSupport.h"

#include "ui/common/Dialogs.h"
#include "ui/common/GridAdapter.h"
#include "ui/names/NameListWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

// Resident memory after handing freed heap pages back, so the figure shows
// what is held rather than what the allocator keeps for later.
double HeldBytes() {
    malloc_trim(0);
    return ResidentBytes();
}

void BM_LoadNameList(benchmark::State& state) {
    BenchData data(int(state.range(0)));
    auto* frm = new NameListWindow(benchStore());
    QApplication::processEvents();
    const double before = HeldBytes();
    frm->loadNameList(false);
    const double grown = HeldBytes() - before;
    frm->show(); // loads again
    for (auto _ : state) {
        frm->loadNameList(false);
        QApplication::processEvents(); // the one repaint
    }
    state.counters["rows"] = double(frm->adapter()->rowCount());
    state.counters["rss_growth_MB"] = grown / (1024.0 * 1024.0);
    delete frm;
}
BENCHMARK(BM_LoadNameList)->Arg(100000)->Unit(benchmark::kMillisecond);

// The participant list at a million entries that all carry a group, tickets
// and a photo name: opening it (ids only), the first page of rows shown, the
// last page after a jump, and "查找" by text or group (one reading of the list).
void BM_NameListDetails(benchmark::State& state) {
    const int n = int(state.range(0));
    BenchData data(n);
    execSql(QStringLiteral("update tb_Name set GroupName = 'G' || (id % 40), Tickets = 1 + id % 5, "
                           "PicName = Title || '.jpg'"),
            kDatabaseFile);
    Dialogs::Script::install(); // "查找" takes its text from the script
    auto* frm = new NameListWindow(benchStore());
    QApplication::processEvents();
    double firstPageMs = 0, lastPageMs = 0, findMs = 0;
    int iterations = 0;
    for (auto _ : state) {
        frm->loadNameList(false);
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(frm->adapter()->cell(4, 0));
        firstPageMs += double(t.nsecsElapsed()) / 1e6;
        t.restart();
        benchmark::DoNotOptimize(frm->adapter()->cell(5, n - 1));
        lastPageMs += double(t.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        Dialogs::Script::answerInput(QStringLiteral("g39"));
        t.restart();
        frm->findChild<QPushButton*>(QStringLiteral("btnSearch"))->click();
        findMs += double(t.nsecsElapsed()) / 1e6;
        state.ResumeTiming();
        ++iterations;
    }
    state.counters["first_page_ms"] = firstPageMs / iterations;
    state.counters["last_page_ms"] = lastPageMs / iterations;
    state.counters["find_ms"] = findMs / iterations;
    state.counters["found_row"] = double(frm->adapter()->focusedRow());
    delete frm;
    Dialogs::Script::uninstall();
}
BENCHMARK(BM_NameListDetails)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// "导出全部名单" with the save dialog answered: the button reloads the grid
// from the database and writes it as tab-separated text in the export codec.
void BM_ExportNames(benchmark::State& state) {
    BenchData data(int(state.range(0)));
    const QString path = QDir::temp().filePath(QStringLiteral("quorva-bench-export.txt"));
    Dialogs::Script::install();
    NameListWindow frm(benchStore());
    frm.show();
    QApplication::processEvents();
    auto* button = frm.findChild<QPushButton*>(QStringLiteral("btnExportAll"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(path);
        Dialogs::Script::clear();
        Dialogs::Script::answerSaveFile(path);
        state.ResumeTiming();
        button->click();
    }
    const qint64 size = QFile(path).size();
    QFile::remove(path);
    Dialogs::Script::uninstall();
    if (size <= 0)
        state.SkipWithError("nothing was written");
    state.counters["file_MB"] = double(size) / (1024.0 * 1024.0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExportNames)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The participant list's four columns.
void addNameColumns(GridAdapter& adapter) {
    adapter.beginUpdate();
    adapter.addColumn(QStringLiteral("序号"), 70, true);
    adapter.addColumn(QStringLiteral("id"), 30, false);
    adapter.addColumn(QStringLiteral("抽奖显示内容(不能重复)"), 300, true);
    adapter.addColumn(QStringLiteral("中奖奖项"), 150, true);
    adapter.endUpdate();
}

// The grid alone: 100,000 rows of four cells, as the participant list fills them.
void BM_FillGrid(benchmark::State& state) {
    const int rows = int(state.range(0));
    QTableView view;
    GridAdapter adapter(&view, true);
    addNameColumns(adapter);
    view.show();
    auto fill = [&] {
        adapter.clear();
        adapter.beginUpdate();
        adapter.addRows(rows);
        for (int r = 0; r < rows; ++r) {
            adapter.setCell(0, r, QString::number(r + 1));
            adapter.setCell(1, r, QString::number(r + 7));
            adapter.setCell(2, r, QStringLiteral("P") + QString::number(r + 1));
        }
        adapter.endUpdate();
    };
    QApplication::processEvents();
    const double before = HeldBytes();
    fill();
    const double grown = HeldBytes() - before;
    for (auto _ : state) {
        fill();
        QApplication::processEvents();
    }
    state.counters["bytes_per_row"] = grown / rows;
    state.counters["rss_growth_MB"] = grown / (1024.0 * 1024.0);
}
BENCHMARK(BM_FillGrid)->Arg(100000)->Unit(benchmark::kMillisecond);

// A click on a column header of a 100,000-row list: the number column
// (numbers) and the text column (names with digits, compared as text).
void BM_SortGrid(benchmark::State& state) {
    const int rows = int(state.range(1));
    const int column = int(state.range(0));
    QTableView view;
    GridAdapter adapter(&view, true);
    addNameColumns(adapter);
    adapter.beginUpdate();
    adapter.addRows(rows);
    for (int r = 0; r < rows; ++r) {
        adapter.setCell(0, r, QString::number((r * 7919) % rows + 1));
        adapter.setCell(2, r, QStringLiteral("P") + QString::number((r * 104729) % rows));
    }
    adapter.endUpdate();
    for (auto _ : state)
        adapter.headerClick(Qt::LeftButton, column);
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_SortGrid)->Args({0, 100000})->Args({2, 100000})->Unit(benchmark::kMillisecond);

} // namespace
