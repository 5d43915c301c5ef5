// Reading a 100,000-row participant list from a file, as "从文件读取…" does:
// the whole table, then the chosen column as lines. Once from a CSV in
// GB18030 without a mark (what Chinese spreadsheet programs save), once from an
// .xlsx written by the program's own Excel export.
#include "core/support/ListFileReader.h"
#include "core/support/TextCodec.h"
#include "core/support/XlsxWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Header row of every sample file. Column 1 (姓名) is the one read back as lines.
const QStringList kHeader = {QStringLiteral("序号"), QStringLiteral("姓名"), QStringLiteral("部门"),
                             QStringLiteral("工号")};

// Rows are numbered from 1. The department is `i % 5`, so every row with `i % 5 == 2` gets "研发部,
// 上海", whose comma forces CSV quoting. The work number is padded to seven digits, e.g. 42 becomes
// "0000042".
QList<QStringList> sampleRows(int count) {
    const QStringList departments = {QStringLiteral("财务部"), QStringLiteral("人事部"),
                                     QStringLiteral("研发部, 上海"), QStringLiteral("市场部"),
                                     QStringLiteral("行政部")};
    QList<QStringList> rows;
    rows.reserve(count);
    for (int i = 1; i <= count; ++i)
        rows.append({QString::number(i), QStringLiteral("参选人%1").arg(i),
                     departments.at(i % departments.size()),
                     QStringLiteral("%1").arg(i, 7, 10, QChar(u'0'))});
    return rows;
}

// A field is quoted only when it holds a comma or a double quote, and inner quotes are doubled:
// a"b becomes "a""b".
QString csvField(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"'))
        return text;
    QString quoted = text;
    quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// Rows end in CRLF. The whole text is encoded to GB18030 in one piece, with no mark. It returns
// false if the file cannot be opened or the write comes up short.
bool writeCsv(const QString& path, const QList<QStringList>& rows) {
    QString text;
    for (const QStringList& row : rows) {
        QStringList fields;
        for (const QString& cell : row)
            fields << csvField(cell);
        text += fields.join(u',') + QStringLiteral("\r\n");
    }
    QFile f(path);
    const QByteArray bytes = TextCodec::encode(text, "GB18030");
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The file is made once, before the timed loop. Each iteration times a full table read plus the
// extraction of column 1.
void BM_ReadListFile(benchmark::State& state, bool xlsx) {
    const int rows = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(xlsx ? "list.xlsx" : "list.csv");
    const QList<QStringList> data = sampleRows(rows);
    QString error;
    // XlsxWriter takes the header separately, while the CSV gets it prepended as its first row.
    // Only the xlsx path fills `error`, so a CSV failure reports no reason.
    const bool made = xlsx ? XlsxWriter::write(path, kHeader, data, &error)
                           : writeCsv(path, QList<QStringList>{kHeader} + data);
    if (!made) {
        state.SkipWithError(qPrintable(QStringLiteral("cannot make the file: ") + error));
        return;
    }
    qsizetype lines = 0;
    for (auto _ : state) {
        const ListFileReader::Table table = ListFileReader::readTable(path);
        const QStringList names = ListFileReader::columnLines(table, 1, true);
        lines = names.size();
        benchmark::DoNotOptimize(names.constData());
    }
    // The last iteration's line count must equal the data rows, so the header row must not be
    // counted among the names.
    if (lines != rows)
        state.SkipWithError("wrong number of lines read");
    state.SetItemsProcessed(state.iterations() * rows);
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}
BENCHMARK_CAPTURE(BM_ReadListFile, gb18030_csv, false)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadListFile, xlsx, true)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
