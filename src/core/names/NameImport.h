#pragma once

#include "core/names/NameBatchWriter.h"

#include <QString>
#include <QStringList>
#include <QStringView>

// Turning a pasted list into participant entries, one entry per line.
namespace NameImport {

// The lines of a text as a text area shows them (without wrapping): split at
// CR LF, CR, LF and the Unicode line and paragraph separators. A last line
// that is empty, after a final line break, is not a line; an empty text has none.
QStringList splitLines(QStringView text);
qsizetype countLines(QStringView text);

// Stores every line that is not empty after trimming (characters of code 32
// and below at both ends; inner blanks and other kinds of blank stay) and not
// yet an entry (ASCII letter case ignored). A text met twice is stored once
// and then counted as a duplicate. A line holding control characters inside
// is junk (pasted binary): left out and counted. Counts stored, duplicates,
// empty lines and junk. `stop` ends the import early; the lines stored so far
// stay.
RunResult importNames(const Store& store, const QStringList& lines, const RunPause& pause = {},
                      const RunStop& stop = {});

} // namespace NameImport
