#include "core/support/TabListWriter.h"

#include "core/support/AppError.h"
#include "core/support/TextCodec.h"

#include <QFile>

namespace {
void writeChunk(QFile& file, QString& chunk, const QByteArray& codec) {
    if (chunk.isEmpty())
        return;
    const QByteArray bytes = TextCodec::encode(chunk, codec);
    chunk.clear();
    if (file.write(bytes) != bytes.size())
        throw AppError(
            QStringLiteral("无法写入文件 %1：%2").arg(file.fileName(), file.errorString()));
}
} // namespace

void writeTabList(const QString& path, const QStringList& header, int rowCount,
                  const std::function<QStringList(int row)>& row, const QByteArray& codec) {
    QFile file(path);
    // Unbuffered, so a failing write is reported by the write itself.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw AppError(QStringLiteral("无法创建文件 %1：%2").arg(path, file.errorString()));
    const QChar tab = QLatin1Char('\t');
    const QLatin1String lineEnd("\r\n");
    QString chunk;
    for (const QString& caption : header)
        chunk += caption + tab;
    chunk += lineEnd;
    for (int r = 0; r < rowCount; ++r) {
        for (const QString& field : row(r))
            chunk += field + tab;
        chunk += lineEnd;
        if (chunk.size() >= 32768)
            writeChunk(file, chunk, codec);
    }
    writeChunk(file, chunk, codec);
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString()));
}
