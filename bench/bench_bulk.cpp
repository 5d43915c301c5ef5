// Bulk storing of participant entries: 100,000 pasted names through the
// import window, the numbers 1-100,000 through the number generator, and as
// the reference the engine's limit for the same rows (one transaction, one
// prepared statement, no duplicate test). Every run starts from an empty table.
#include "BenchSupport.h"

#include "ui/common/Dialogs.h"
#include "ui/names/NameImportWindow.h"
#include "ui/names/NumberGeneratorDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kRows = 100000;

void emptyNames(benchmark::State& state) {
    state.PauseTiming();
    execSql(QStringLiteral("delete from tb_Name"), kDatabaseFile);
    state.ResumeTiming();
}

QString nameOf(int i) {
    return QStringLiteral("参选人%1号").arg(i);
}

qint64 nameCount() {
    return queryTable(QStringLiteral("select count(*) from tb_Name"), kDatabaseFile)
        .fieldAsInteger();
}

void BM_ImportNames(benchmark::State& state) {
    BenchData data(0);
    QStringList lines;
    for (int i = 0; i < kRows; ++i)
        lines << nameOf(i);
    NameImportWindow frm(benchStore());
    frm.show();
    frm.findChild<QPlainTextEdit*>(QStringLiteral("mmName"))
        ->setPlainText(lines.join(QLatin1Char('\n')));
    QApplication::processEvents();
    for (auto _ : state) {
        emptyNames(state);
        frm.findChild<QPushButton*>(QStringLiteral("btnImport"))->click();
    }
    if (nameCount() != kRows)
        state.SkipWithError("not every name was stored");
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ImportNames)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GenerateNumbers(benchmark::State& state) {
    BenchData data(0);
    NumberGeneratorDialog dlg(benchStore());
    dlg.show();
    dlg.findChild<QLineEdit*>(QStringLiteral("edtStartNum"))->setText(QStringLiteral("1"));
    dlg.findChild<QLineEdit*>(QStringLiteral("edtEndNum"))->setText(QString::number(kRows));
    dlg.findChild<QCheckBox*>(QStringLiteral("chkRemoveStr"))
        ->setChecked(false); // every number is stored
    QApplication::processEvents();
    for (auto _ : state) {
        emptyNames(state);
        dlg.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
    }
    if (nameCount() != kRows)
        state.SkipWithError("not every number was stored");
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_GenerateNumbers)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EngineBulkInsert(benchmark::State& state) {
    BenchData data(0);
    QStringList names;
    for (int i = 0; i < kRows; ++i)
        names << nameOf(i);
    for (auto _ : state) {
        // Opening and keying the connection is left out of the limit.
        state.PauseTiming();
        execSql(QStringLiteral("delete from tb_Name"), kDatabaseFile);
        auto batch = std::make_unique<SqlBatch>(kDatabaseFile);
        const int insert = batch->prepare(QStringLiteral("insert into tb_Name(Title) values(?)"));
        state.ResumeTiming();
        for (const QString& name : names)
            batch->exec(insert, {name});
        batch->commit();
        state.PauseTiming();
        batch.reset();
        state.ResumeTiming();
    }
    if (nameCount() != kRows)
        state.SkipWithError("not every row was stored");
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_EngineBulkInsert)->Unit(benchmark::kMillisecond)->UseRealTime();

// How long the window stands still when another program holds the data file:
// one import click under a write lock, until its error box would show.
void BM_ImportUnderAnotherProgramsLock(benchmark::State& state) {
    BenchData data(0);
    Dialogs::Script::install();
    NameImportWindow frm(benchStore());
    frm.findChild<QPlainTextEdit*>(QStringLiteral("mmName"))->setPlainText(QStringLiteral("甲"));
    SqlBatch other(kDatabaseFile);
    other.exec(other.prepare(QStringLiteral("insert into tb_Name(Title) values('held')")), {});
    for (auto _ : state)
        frm.findChild<QPushButton*>(QStringLiteral("btnImport"))->click();
    if (Dialogs::Script::texts(Dialogs::Kind::Error).size() != qsizetype(state.iterations()))
        state.SkipWithError("an import went through under the lock");
    other.commit();
    Dialogs::Script::uninstall();
}
BENCHMARK(BM_ImportUnderAnotherProgramsLock)->Unit(benchmark::kMillisecond)->UseRealTime();

// From "取消" to the end of a long run: at most the piece that was going.
void BM_CancelALongGeneration(benchmark::State& state) {
    BenchData data(0);
    NumberGeneratorDialog dlg(benchStore());
    dlg.show();
    dlg.findChild<QLineEdit*>(QStringLiteral("edtEndNum"))->setText(QString::number(kRows));
    dlg.findChild<QCheckBox*>(QStringLiteral("chkRemoveStr"))->setChecked(false);
    QElapsedTimer clock;
    for (auto _ : state) {
        emptyNames(state);
        QTimer::singleShot(0, &dlg, [&] {
            clock.start();
            dlg.findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        });
        dlg.findChild<QPushButton*>(QStringLiteral("btnOK"))->click();
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    }
    if (nameCount() >= kRows)
        state.SkipWithError("the run was not stopped");
}
BENCHMARK(BM_CancelALongGeneration)->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace
