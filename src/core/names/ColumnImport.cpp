/*
 * Turns pasted or tabular text into rows, guesses which column holds which field, sorts the rows
 * into entries and listed rejects, and writes the entries through runNameBatch. The usual order is
 * rowsFromText, then guessMapping (or a mapping from the caller), then prepare, then store. The
 * duplicate check in prepare covers only the list itself, while store also checks the names
 * already saved. Captions are matched after lower-casing and removing blanks, and names are
 * compared with asciiLower.
 */
#include "core/names/ColumnImport.h"

#include "core/names/Tickets.h"
#include "core/support/AsciiText.h"

#include <QHash>
#include <QSet>

namespace ColumnImport {

namespace {

QString cell(const QStringList& row, int column) {
    // A negative column (an unmapped field) or one past the row's end reads as an empty string, so
    // short rows need no special case.
    return column >= 0 && column < row.size() ? row.at(column) : QString();
}

// A cell of a spreadsheet may hold line breaks and tabs; stored in a name
// they would break every list and export, so they become blanks.
QString flattened(const QString& text) {
    QString out = text;
    // Tab, CR and LF each become one space; trimBlanks then removes the blanks at the ends, and
    // inner runs stay as they are.
    for (QChar& c : out)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return trimBlanks(out);
}

bool isControl(char16_t u) {
    // Covers C0 controls other than tab, CR and LF, plus 0x7F–0x9F; those three are turned into
    // spaces by flattened instead.
    return (u < 0x20 && u != u'\t' && u != u'\r' && u != u'\n') || (u >= 0x7F && u <= 0x9F);
}

} // namespace

std::optional<Field> fieldOfCaption(QStringView caption) {
    // The table is built once, on the first call.
    static const QHash<QString, Field> kCaptions = [] {
        QHash<QString, Field> h;
        for (const char16_t* c : {u"姓名", u"名字", u"名称", u"名单", u"参选人", u"参与人",
                                  u"抽奖显示内容", u"员工", u"员工姓名", u"人员", u"name"})
            h.insert(QString::fromUtf16(c), Field::Name);
        for (const char16_t* c : {u"部门", u"分组", u"组别", u"小组", u"组", u"单位", u"部门/分组",
                                  u"group", u"department", u"dept"})
            h.insert(QString::fromUtf16(c), Field::Group);
        for (const char16_t* c :
             {u"券数", u"抽奖券数", u"抽奖券", u"奖券", u"票数", u"权重", u"tickets", u"ticket"})
            h.insert(QString::fromUtf16(c), Field::Tickets);
        for (const char16_t* c : {u"照片", u"头像", u"图片", u"photo", u"picture"})
            h.insert(QString::fromUtf16(c), Field::Photo);
        return h;
    }();
    // Normalising makes " Dept " match "dept" and "员工 姓名" (with an ideographic space) match
    // "员工姓名".
    QString key = caption.trimmed().toString().toLower();
    key.remove(u' ');
    key.remove(u'\u3000');
    const auto it = kCaptions.constFind(key);
    if (it == kCaptions.constEnd())
        return std::nullopt;
    return *it;
}

namespace {

bool isLineBreak(char16_t u) {
    // The Unicode line and paragraph separators end a line just as LF and CR do.
    return u == u'\n' || u == u'\r' || u == 0x2028 || u == 0x2029;
}

// Calls `line` with every line's start and length (as NameImport splits them).
template <typename Fn> void forEachLine(QStringView text, Fn&& line) {
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        if (!isLineBreak(u))
            continue;
        // Every break ends a line, so consecutive breaks report empty lines of length 0; a CR
        // directly followed by LF counts as one break.
        line(start, i - start);
        if (u == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // A text that ends in a break adds no trailing empty line, and a text with no break is
    // reported as a single line.
    if (start < n)
        line(start, n - start);
}

} // namespace

bool hasColumns(QStringView text) {
    bool found = false;
    forEachLine(text, [&](qsizetype from, qsizetype length) {
        if (found)
            return;
        QStringView line = text.mid(from, length);
        // Code points up to 32 count as blanks here, tabs included, so "\tAnn" has no columns
        // while "Ann\tSales" does. After the first hit, the early return skips the remaining
        // lines.
        while (!line.isEmpty() && line.front().unicode() <= 32)
            line = line.sliced(1);
        while (!line.isEmpty() && line.back().unicode() <= 32)
            line.chop(1);
        found = line.contains(u'\t');
    });
    return found;
}

Rows rowsFromText(QStringView text) {
    Rows rows;
    // The choice is made once for the whole text: if any line has columns, every line is split at
    // tabs; otherwise each line stays one cell with its tabs kept.
    const bool tabs = hasColumns(text);
    auto addLine = [&](qsizetype from, qsizetype length) {
        const QStringView line = text.mid(from, length);
        if (!tabs) {
            rows.append(QStringList{line.toString()});
            return;
        }
        QStringList cells;
        for (QStringView c : line.split(u'\t'))
            cells.append(c.toString());
        rows.append(cells);
    };
    forEachLine(text, addLine);
    return rows;
}

Mapping guessMapping(const Rows& rows) {
    Mapping m;
    if (!rows.isEmpty()) {
        const QStringList& first = rows.first();
        for (int c = 0; c < first.size(); ++c) {
            const std::optional<Field> f = fieldOfCaption(first.at(c));
            if (!f)
                continue;
            // The last branch is Photo, the only Field left.
            int* slot = *f == Field::Name      ? &m.name
                        : *f == Field::Group   ? &m.group
                        : *f == Field::Tickets ? &m.tickets
                                               : &m.photo;
            // The first column with a given caption wins; a later one with the same caption is
            // ignored but still marks the row as a header.
            if (*slot < 0)
                *slot = c;
            // Any recognised caption makes the first row a header, even if none of them names the
            // name column, so the search below then starts at row 1.
            m.header = true;
        }
    }
    if (m.name >= 0)
        return m;
    // No column named: the first one holding text, away from the mapped ones.
    for (qsizetype r = m.header ? 1 : 0; r < rows.size() && m.name < 0; ++r) {
        const QStringList& row = rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            if (c == m.group || c == m.tickets || c == m.photo)
                continue;
            if (!trimBlanks(row.at(c)).isEmpty()) {
                m.name = c;
                break;
            }
        }
    }
    // With no rows, or no text in any free column, the name falls back to column 0.
    if (m.name < 0)
        m.name = 0;
    return m;
}

QString displayText(const QStringList& row, const Mapping& mapping) {
    const QString name = flattened(cell(row, mapping.name));
    // Composition is skipped for an empty name, an unset composeWith, or composeWith equal to the
    // name column, which would give "张伟（张伟）".
    if (name.isEmpty() || mapping.composeWith < 0 || mapping.composeWith == mapping.name)
        return name;
    const QString extra = flattened(cell(row, mapping.composeWith));
    if (extra.isEmpty())
        return name;
    return name + u'（' + extra + u'）';
}

bool hasControlCharacters(QStringView text) {
    for (QChar c : text)
        if (isControl(c.unicode()))
            return true;
    return false;
}

Prepared prepare(const Rows& rows, const Mapping& mapping) {
    Prepared out;
    QSet<QString> seen;
    for (qsizetype r = mapping.header ? 1 : 0; r < rows.size(); ++r) {
        const QStringList& row = rows.at(r);
        // Numbered from one and counting the header row, so the number matches the row in the
        // source.
        const int line = int(r + 1);
        bool junk = false;
        for (int c :
             {mapping.name, mapping.group, mapping.tickets, mapping.photo, mapping.composeWith})
            junk = junk || hasControlCharacters(trimBlanks(cell(row, c)));
        if (junk) {
            QString shown = trimBlanks(cell(row, mapping.name));
            for (QChar& ch : shown)
                if (isControl(ch.unicode()))
                    ch = u'\uFFFD';
            out.controls.append({line, shown});
            continue;
        }
        Entry e;
        e.row = line;
        e.title = displayText(row, mapping);
        // The checks run in order (controls, blank name, tickets, duplicate), and a row is listed
        // only under the first one it fails.
        if (e.title.isEmpty()) {
            out.blanks.append({line, QString()});
            continue;
        }
        const QString ticketText = trimBlanks(cell(row, mapping.tickets));
        if (!ticketText.isEmpty()) {
            // An empty ticket cell leaves tickets unset; a non-empty one that Tickets::parse
            // rejects lists the row under badTickets.
            e.tickets = Tickets::parse(ticketText);
            if (!e.tickets) {
                out.badTickets.append({line, ticketText});
                continue;
            }
        }
        // A key is added to seen only once its row passes the earlier checks, so a rejected row
        // does not mark a later row with the same name as a duplicate.
        const QString key = asciiLower(e.title);
        if (seen.contains(key)) {
            out.duplicates.append({line, e.title});
            continue;
        }
        seen.insert(key);
        e.group = flattened(cell(row, mapping.group));
        // A photo is a file in the photo folder: a path names it by its last part.
        const QString photo = flattened(cell(row, mapping.photo));
        // The text after the last '/' or '\\' is kept: "pics\\a.jpg" gives "a.jpg". With neither,
        // both lastIndexOf calls give -1 and the whole text stays.
        e.photo = photo.mid(qMax(photo.lastIndexOf(u'/'), photo.lastIndexOf(u'\\')) + 1);
        out.entries.append(std::move(e));
    }
    return out;
}

RunResult store(const Store& store, const QList<Entry>& entries, const RunPause& pause,
                const RunStop& stop) {
    return runNameBatch(
        store, entries.size(), pause,
        [&](NameBatchWriter& writer, qint64 i) {
            const Entry& e = entries.at(i);
            NameCounts& counts = writer.counts();
            // exists may throw an AppError, which runNameBatch catches; add reports failure
            // through its return value instead.
            if (writer.exists(e.title))
                ++counts.duplicates;
            else if (writer.add(e.title, e.group, e.tickets, e.photo))
                ++counts.stored;
            // a failed insert is counted nowhere
        },
        stop);
}

} // namespace ColumnImport
