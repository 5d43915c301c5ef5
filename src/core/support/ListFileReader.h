#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Reads participant lists that organisers keep in files: plain text (one entry
// per line), CSV, TSV and the first sheet of an Excel workbook. Every cell is
// taken as text, exactly as stored ("007" stays "007").
//
// Failures throw AppError with a message for the user; a file is never turned
// into garbage text.
namespace ListFileReader {

// Rows of text cells. Rows may differ in length: a missing cell is an empty one.
using Table = QList<QStringList>;
// Told now and then how much of the file has been read (0 to 1), so that a
// window can repaint and show progress during a long read.
using Progress = std::function<void(double share)>;

// Cells right of this column (BL) are not kept, and counted instead.
constexpr int kKeptColumns = 64;

// What a read left out.
struct ReadReport {
    qint64 droppedCells = 0; // cells right of kKeptColumns (workbooks)
};

// Picks the reader by the file's ending: ".csv" (comma), ".tsv" (tab),
// ".xlsx" (first sheet); any other ending is read as plain text, one row of
// one cell per line.
// An .xlsx is read as a stream, refused when it unpacks to more than 200 MB or
// holds more than 1,048,576 rows. Running out of memory is told as such.
Table readTable(const QString& path, const Progress& progress = {}, ReadReport* report = nullptr);

// Text files. A byte-order mark decides the encoding (UTF-8, UTF-16, UTF-32);
// without one the bytes must be UTF-8 or else GB18030 (which covers GBK and
// GB2312). `fileName` only appears in the error messages.
QString decodeText(const QByteArray& bytes, const QString& fileName);
// Splits at CR LF, LF or CR; a final line break does not start another line.
Table splitLines(const QString& text, const Progress& progress = {});
// CSV/TSV: a field that starts with a double quote runs to the closing quote
// and may hold separators, line breaks and doubled quotes.
Table parseDelimited(const QString& text, QChar separator, const Progress& progress = {});

// The first sheet of an .xlsx workbook, cells placed by their references
// ("C5"): the table has as many rows as the last row holding a value.
Table readXlsx(const QString& path, const Progress& progress = {}, ReadReport* report = nullptr);

int columnCount(const Table& table);
// The first column holding a non-blank cell; 0 when there is none.
int firstNonEmptyColumn(const Table& table);
// One column's cells, top to bottom (missing cells as empty texts), without the
// first row when `skipHeader`.
QStringList columnTexts(const Table& table, int column, bool skipHeader);
// The column as lines for the import text area: a line break inside a cell
// becomes a blank (one cell stays one participant) and empty cells after the
// last filled one are left out.
QStringList columnLines(const Table& table, int column, bool skipHeader);
// Every row as one line of the import text area, its cells joined with tabs
// (a tab or line break inside a cell becomes a blank); empty cells at the end
// of a row and empty rows at the end are left out.
QStringList rowLines(const Table& table);
// "A", "B", ..., "Z", "AA", ... for a zero-based column index.
QString columnLetters(int column);

} // namespace ListFileReader
