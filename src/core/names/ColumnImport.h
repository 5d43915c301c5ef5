#pragma once

#include "core/names/NameBatchWriter.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

class Store;

// Participant lists of several columns (pasted from a spreadsheet, read from a
// CSV or a workbook): which column holds what, and the entries they make.
namespace ColumnImport {

using Rows = QList<QStringList>;

// What a column holds.
enum class Field { Name, Group, Tickets, Photo };

// Columns by zero-based index; -1 for none.
struct Mapping {
    int name = -1; // 名字, required
    int group = -1;
    int tickets = -1;
    int photo = -1;
    // When set, the display text is the name followed by this column's text
    // in full-width brackets ("张伟（市场部）"), so namesakes stay distinct.
    int composeWith = -1;
    bool header = false; // the first row names the columns and is no entry
    bool operator==(const Mapping&) const = default;
};

// The field a header cell names ("姓名", "部门", "券数", ...); none for others.
std::optional<Field> fieldOfCaption(QStringView caption);

// True when a line holds a tab between two texts (tabs at the ends of a line,
// which blanks are, do not count): the text then has columns.
bool hasColumns(QStringView text);
// Pasted text as rows: one row per line, cells split at tabs. A text without
// columns is one name per line.
Rows rowsFromText(QStringView text);

// A first row whose cells name fields is taken as a header and maps the
// columns it names; otherwise the first column holding text is the name.
Mapping guessMapping(const Rows& rows);

// The display text of a row under the mapping: the trimmed name, composed
// with the other column when asked (not when that cell is blank).
QString displayText(const QStringList& row, const Mapping& mapping);

// One entry to store.
struct Entry {
    QString title;
    QString group;
    std::optional<int> tickets; // none: the cell is blank (counts as 1)
    QString photo;
    int row = 0; // one-based row of the source
};

// A row left out and why it is listed.
struct Listed {
    int row = 0;  // one-based row of the source
    QString text; // its display text, or the offending cell
};

// The rows sorted into what is stored and what is left out. Nothing is
// merged silently: every row left out is listed.
struct Prepared {
    QList<Entry> entries;
    QList<Listed> duplicates; // display text met earlier in the list (ASCII case folded)
    QList<Listed> blanks;     // no name
    QList<Listed> badTickets; // a ticket cell that is not a whole number 1..1000
    QList<Listed> controls;   // NUL or other control characters: junk, not a name
};

// Control characters other than tab, CR and LF (C0, DEL, C1). Those at the
// ends of a cell are blanks, trimmed as ever; inside, they mark junk.
bool hasControlCharacters(QStringView text);

Prepared prepare(const Rows& rows, const Mapping& mapping);

// Stores the entries (texts already in the list are counted as duplicates,
// as the one-column import does). Never throws.
// `stop` ends the run early; the entries stored so far stay.
RunResult store(const Store& store, const QList<Entry>& entries, const RunPause& pause = {},
                const RunStop& stop = {});

} // namespace ColumnImport
