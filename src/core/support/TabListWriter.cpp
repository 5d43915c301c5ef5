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
    if (firstRow < 0)
        if (std::optional<QString> field = check(header))
            return field;
    for (int r = std::max(firstRow, 0); r < endRow; ++r)
        if (std::optional<QString> field = check(row(r)))
            return field;
    return std::nullopt;
}
} // namespace

std::optional<QString> writeTabList(const QString& path, const QStringList& header, int rowCount,
                                    const std::function<QStringList(int row)>& row,
                                    const QByteArray& codec) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("无法创建文件 %1：%2").arg(path, file.errorString()));
    const QChar tab = QLatin1Char('\t');
    const QLatin1String lineEnd("\r\n");
    QString chunk;
    int chunkFirstRow = -1; // the header line
    // Encodes the lines from chunkFirstRow up to `endRow`; a character the
    // code page cannot hold ends the export with nothing written.
    auto flush = [&](int endRow) -> std::optional<QString> {
        if (chunk.isEmpty())
            return std::nullopt;
        bool lossy = false;
        const QByteArray bytes = TextCodec::encode(chunk, codec, &lossy);
        chunk.clear();
        if (lossy) {
            file.cancelWriting();
            return firstUnencodableField(header, chunkFirstRow, endRow, row, codec)
                .value_or(QString());
        }
        chunkFirstRow = endRow;
        if (file.write(bytes) != bytes.size())
            throw writeError(file);
        return std::nullopt;
    };
    for (const QString& caption : header)
        chunk += caption + tab;
    chunk += lineEnd;
    for (int r = 0; r < rowCount; ++r) {
        for (const QString& field : row(r))
            chunk += field + tab;
        chunk += lineEnd;
        if (chunk.size() >= 32768)
            if (std::optional<QString> field = flush(r + 1))
                return field;
    }
    if (std::optional<QString> field = flush(rowCount))
        return field;
    if (!file.commit())
        throw writeError(file);
    return std::nullopt;
}
