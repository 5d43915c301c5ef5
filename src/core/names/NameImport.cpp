/*
 * Splits pasted text into lines and stores each line as a participant entry through runNameBatch.
 * splitLines and countLines share forEachLine, so a count always matches the list it predicts.
 * importNames trims each line and tallies it in the writer's current counters.
 */
#include "core/names/NameImport.h"

#include "core/names/ColumnImport.h"
#include "core/support/AsciiText.h"

namespace NameImport {

namespace {

bool isBreak(QChar c) {
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029;
}

// Calls `line` for every line's start and length.
template <typename Fn> void forEachLine(QStringView text, Fn&& line) {
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (!isBreak(text[i]))
            continue;
        line(start, i - start);
        // A CR directly followed by LF is one break, so "a\r\nb" gives "a" and "b", while "a\r\rb"
        // gives "a", an empty line and "b".
        if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n) // a final break leaves an empty last line, which is none
        line(start, n - start);
}

} // namespace

QStringList splitLines(QStringView text) {
    QStringList lines;
    forEachLine(text, [&](qsizetype start, qsizetype length) {
        lines << text.mid(start, length).toString();
    });
    return lines;
}

qsizetype countLines(QStringView text) {
    qsizetype count = 0;
    forEachLine(text, [&](qsizetype, qsizetype) { ++count; });
    return count;
}

RunResult importNames(const Store& store, const QStringList& lines, const RunPause& pause,
                      const RunStop& stop) {
    return runNameBatch(
        store, lines.size(), pause,
        [&](NameBatchWriter& writer, qint64 i) {
            const QString name = trimBlanks(lines[i]);
            NameCounts& counts = writer.counts();
            // The cheap tests run first, so only a non-empty line without control characters
            // reaches the lookup. Since exists sees texts added earlier in this run, a repeat
            // within the list counts as a duplicate.
            if (name.isEmpty())
                ++counts.empty;
            else if (ColumnImport::hasControlCharacters(name))
                ++counts.junk; // pasted binary, no name
            else if (writer.exists(name))
                ++counts.duplicates;
            else if (writer.add(name))
                ++counts.stored;
            // a failed insert is counted nowhere
        },
        stop);
}

} // namespace NameImport
