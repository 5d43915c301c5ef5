#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// How a tab-separated list is encoded.
enum class TabListEncoding {
    Codec,   // in the codec handed to writeTabList (the program's setting)
    Utf8Bom, // UTF-8 behind a byte-order mark, which spreadsheet programs recognise
    // The Chinese legacy code page. Written as GB18030, which is GBK byte for
    // byte for every character GBK has and loses none of the others.
    Gbk,
};

namespace TabListFormat {

// The names of the two extra text kinds of the save dialog.
QString utf8BomName();
QString gbkName();
// The save dialog's filter ("name(*.ext)|*.ext|...") with the two extra text
// kinds appended; the given kinds, and so the default, come first.
QString withExtraTextKinds(const QString& filter);
// The encoding of a kind the dialog offered, by the name shown (the part
// before the pattern); the codec for every other kind.
TabListEncoding encodingOfKind(const QString& kindName);

} // namespace TabListFormat

// A field as written: a tab, CR or LF inside it becomes a blank, so no field
// ever shifts the columns after it.
QString tabListField(const QString& text);

// Writes a list as tab-separated text: the header line, then one line per
// row, a TAB after every field and CR LF after every line. Every row has as
// many fields as the header (missing ones empty, extra ones left out).
// Encoded in `codec` unless `encoding` says otherwise. The list is written
// beside `path` and then put in its place, so the file at `path` is replaced
// whole or stays as it was. Returns the first field that the encoding cannot
// hold, and then writes nothing; throws AppError with the system's reason
// when the file cannot be written.
std::optional<QString> writeTabList(const QString& path, const QStringList& header, int rowCount,
                                    const std::function<QStringList(int row)>& row,
                                    const QByteArray& codec,
                                    TabListEncoding encoding = TabListEncoding::Codec);
