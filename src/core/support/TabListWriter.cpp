/*
 * Writes a header and rows as tab-separated CR LF lines through a QSaveFile, in the caller's
 * codec, in UTF-8 after a BOM, or in GB18030. Text is gathered into chunks and encoded one chunk
 * at a time. A character the encoding cannot hold cancels the file, and that chunk's rows are then
 * searched for the first such field.
 */
#include "core/support/TabListWriter.h"

#include "core/support/AppError.h"
#include "core/support/TextCodec.h"

#include <QSaveFile>

namespace {

AppError writeError(const QSaveFile& file) {
    return AppError(QStringLiteral("无法写入文件 %1：%2").arg(file.fileName(), file.errorString()));
}

// The first field of these lines that `codec` cannot hold.
std::optional<QString> firstUnencodableField(const QStringList& header, int firstRow, int endRow,
                                             const std::function<QStringList(int row)>& row,
                                             const QByteArray& codec) {
    auto check = [&](const QStringList& fields) -> std::optional<QString> {
        for (const QString& field : fields)
            if (!TextCodec::firstUnencodable(field, codec).isEmpty())
                return field;
        return std::nullopt;
    };
    // A firstRow of -1 stands for the header line, so the header is checked only when the failed
    // chunk began with it; rows are then checked from 0 or firstRow up to endRow.
    if (firstRow < 0)
        if (std::optional<QString> field = check(header))
            return field;
    for (int r = std::max(firstRow, 0); r < endRow; ++r)
        if (std::optional<QString> field = check(row(r)))
            return field;
    return std::nullopt;
}

// Tabs, CR and LF are blanked only in the part just appended, so a field cannot split a column or
// a line; for example "a\tb" becomes "a b\t".
void appendField(QString& chunk, const QString& text) {
    const qsizetype at = chunk.size();
    chunk += text;
    for (qsizetype i = at; i < chunk.size(); ++i) {
        const QChar c = chunk.at(i);
        if (c == u'\t' || c == u'\r' || c == u'\n')
            chunk[i] = u' ';
    }
    chunk += u'\t';
}

} // namespace

namespace TabListFormat {

QString utf8BomName() {
    return QStringLiteral("文本文件 UTF-8（带 BOM）");
}

QString gbkName() {
    return QStringLiteral("文本文件 GBK");
}

QString withExtraTextKinds(const QString& filter) {
    const QString pattern = QStringLiteral("(*.txt)|*.txt");
    return filter + u'|' + utf8BomName() + pattern + u'|' + gbkName() + pattern;
}

TabListEncoding encodingOfKind(const QString& kindName) {
    // Only the part before the first '(' is compared, so a kind that still carries its pattern
    // matches; any other kind keeps the caller's codec.
    const QString name = kindName.section(u'(', 0, 0).trimmed();
    if (name == utf8BomName())
        return TabListEncoding::Utf8Bom;
    if (name == gbkName())
        return TabListEncoding::Gbk;
    return TabListEncoding::Codec;
}

} // namespace TabListFormat

QString tabListField(const QString& text) {
    QString out;
    appendField(out, text);
    // Drops the trailing tab that appendField adds, leaving only the cleaned text.
    out.chop(1);
    return out;
}

std::optional<QString> writeTabList(const QString& path, const QStringList& header, int rowCount,
                                    const std::function<QStringList(int row)>& row,
                                    const QByteArray& codec, TabListEncoding encoding) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("无法创建文件 %1：%2").arg(path, file.errorString()));
    QByteArray textCodec = codec;
    if (encoding == TabListEncoding::Utf8Bom) {
        textCodec = QByteArrayLiteral("UTF-8");
        const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");
        if (file.write(bom) != bom.size())
            throw writeError(file);
    } else if (encoding == TabListEncoding::Gbk) {
        textCodec = QByteArrayLiteral("GB18030");
    }
    const QLatin1String lineEnd("\r\n");
    const qsizetype columns = header.size();
    QString chunk;
    int chunkFirstRow = -1; // the header line
    // Encodes the lines from chunkFirstRow up to `endRow`; a character the
    // code page cannot hold ends the export with nothing written.
    auto flush = [&](int endRow) -> std::optional<QString> {
        if (chunk.isEmpty())
            return std::nullopt;
        bool lossy = false;
        const QByteArray bytes = TextCodec::encode(chunk, textCodec, &lossy);
        chunk.clear();
        if (lossy) {
            // The target file stays as it was. The search encodes fields one by one to name the
            // culprit, giving an empty text if it finds none.
            file.cancelWriting();
            return firstUnencodableField(header, chunkFirstRow, endRow, row, textCodec)
                .value_or(QString());
        }
        // The next chunk starts at endRow, so a later search covers only that chunk's rows.
        chunkFirstRow = endRow;
        if (file.write(bytes) != bytes.size())
            throw writeError(file);
        return std::nullopt;
    };
    for (const QString& caption : header)
        appendField(chunk, caption);
    chunk += lineEnd;
    for (int r = 0; r < rowCount; ++r) {
        const QStringList fields = row(r);
        // A row shorter than the header gets empty fields, and cells beyond the header's width are
        // not written.
        for (qsizetype c = 0; c < columns; ++c)
            appendField(chunk, c < fields.size() ? fields.at(c) : QString());
        chunk += lineEnd;
        // Every 32768 characters the chunk is encoded and written, so the text in memory stays
        // small.
        if (chunk.size() >= 32768)
            if (std::optional<QString> field = flush(r + 1))
                return field;
    }
    // Writes what is left after the loop; with no rows, this is only the header line.
    if (std::optional<QString> field = flush(rowCount))
        return field;
    if (!file.commit())
        throw writeError(file);
    return std::nullopt;
}
