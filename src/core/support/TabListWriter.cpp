#include "core/support/TabListWriter.h"

#include "core/support/AppError.h"
#include "core/support/TextCodec.h"

#include <QFile>

namespace {

void writeBytes(QFile& file, const QByteArray& bytes) {
    if (file.write(bytes) != bytes.size())
        throw AppError(
            QStringLiteral("无法写入文件 %1：%2").arg(file.fileName(), file.errorString()));
}

void writeChunk(QFile& file, QString& chunk, const QByteArray& codec) {
    if (chunk.isEmpty())
        return;
    const QByteArray bytes = TextCodec::encode(chunk, codec);
    chunk.clear();
    writeBytes(file, bytes);
}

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
    out.chop(1);
    return out;
}

void writeTabList(const QString& path, const QStringList& header, int rowCount,
                  const std::function<QStringList(int row)>& row, const QByteArray& codec,
                  TabListEncoding encoding) {
    QFile file(path);
    // Unbuffered, so a failing write is reported by the write itself.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw AppError(QStringLiteral("无法创建文件 %1：%2").arg(path, file.errorString()));
    QByteArray textCodec = codec;
    if (encoding == TabListEncoding::Utf8Bom) {
        textCodec = QByteArrayLiteral("UTF-8");
        writeBytes(file, QByteArrayLiteral("\xEF\xBB\xBF"));
    } else if (encoding == TabListEncoding::Gbk) {
        textCodec = QByteArrayLiteral("GB18030");
    }
    const QLatin1String lineEnd("\r\n");
    const qsizetype columns = header.size();
    QString chunk;
    for (const QString& caption : header)
        appendField(chunk, caption);
    chunk += lineEnd;
    for (int r = 0; r < rowCount; ++r) {
        const QStringList fields = row(r);
        for (qsizetype c = 0; c < columns; ++c)
            appendField(chunk, c < fields.size() ? fields.at(c) : QString());
        chunk += lineEnd;
        if (chunk.size() >= 32768)
            writeChunk(file, chunk, textCodec);
    }
    writeChunk(file, chunk, textCodec);
    file.close();
    if (file.error() != QFileDevice::NoError)
        throw AppError(QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString()));
}
