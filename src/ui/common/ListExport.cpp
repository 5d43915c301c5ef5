#include "ui/common/ListExport.h"

#include "core/support/AppError.h"
#include "core/support/TabListWriter.h"
#include "core/support/TextCodec.h"
#include "core/support/XlsxWriter.h"
#include "ui/common/Dialogs.h"
#include "ui/common/GridAdapter.h"
#include "ui/common/MessageBoxes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <vector>

namespace {
// The specified text file stays the first choice; an Excel workbook is offered beside it.
const QString kSaveFilter = QStringLiteral("txt文件(*.txt)|*.txt|Excel 工作簿(*.xlsx)|*.xlsx");
const QString kSaveExtension = QStringLiteral(".txt");

// Writes the workbook beside `path` and then puts it in its place: a failed
// export leaves the old file as it was.
void writeWorkbook(const QString& path, const QStringList& header, int rowCount,
                   const std::function<QStringList(int row)>& row) {
    const QFileInfo info(path);
    QTemporaryFile beside(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                          QStringLiteral(".XXXXXX"));
    if (!beside.open())
        throw AppError(QStringLiteral("无法创建文件 %1：%2").arg(path, beside.errorString()));
    beside.close();
    QList<QStringList> rows;
    rows.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r)
        rows << row(r);
    QString error;
    if (!XlsxWriter::write(beside.fileName(), header, rows, &error))
        throw AppError(error.replace(QFileInfo(beside.fileName()).fileName(), info.fileName()));
    // The temporary file is private; the list is not.
    QFile::setPermissions(beside.fileName(),
                          info.exists() ? info.permissions()
                                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // rename() replaces the old file in one step, also through a link's target.
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;
    if (std::rename(QFile::encodeName(beside.fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0)
        throw AppError(QStringLiteral("无法写入文件 %1：%2").arg(path, qt_error_string(errno)));
    beside.setAutoRemove(false); // it is the exported file now
}

QString shortened(const QString& text) {
    constexpr int kShown = 40;
    return text.size() <= kShown ? text : text.left(kShown) + QStringLiteral("…");
}
} // namespace

void exportListToFile(const QString& fileName, const QStringList& header, int rowCount,
                      const std::function<QStringList(int row)>& row, const QByteArray& codec) {
    // Besides the usual kinds, text that a Chinese spreadsheet program opens
    // right: UTF-8 with its mark, or GBK.
    QString kind;
    const QString path = Dialogs::askSaveFileName(TabListFormat::withExtraTextKinds(kSaveFilter),
                                                  kSaveExtension, fileName, &kind);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // The old file stays until the new one stands complete beside it.
    if ((info.exists() || info.isSymLink()) &&
        !askYesNo(QStringLiteral("该文件已经存在，要覆盖吗？")))
        return;
    if (info.suffix().compare(QStringLiteral("xlsx"), Qt::CaseInsensitive) == 0) {
        writeWorkbook(path, header, rowCount, row);
        return;
    }
    const std::optional<QString> refused =
        writeTabList(path, header, rowCount, row, codec, TabListFormat::encodingOfKind(kind));
    if (!refused)
        return;
    const QString character = TextCodec::firstUnencodable(*refused, codec);
    showError(QStringLiteral("没有导出：%1 编码无法保存“%2”中的字符“%3”，文件没有写入。\r"
                             "请把配置文件中的 ExportEncoding 改为 UTF-8，或另存为 .xlsx 文件，"
                             "再重新导出。")
                  .arg(QString::fromLatin1(codec), shortened(*refused), character));
}

void exportGridToText(GridAdapter* grid, const QString& fileName, const QByteArray& codec,
                      const std::function<void()>& keepAlive) {
    if (!grid)
        return;
    std::vector<int> columns; // visible columns in definition order, not screen order
    QStringList header;
    for (int c = 0; c < grid->columnCount(); ++c)
        if (grid->columnVisible(c)) {
            columns.push_back(c);
            header << grid->columnCaption(c);
        }
    exportListToFile(
        fileName, header, grid->rowCount(),
        [&](int row) {
            if (keepAlive)
                keepAlive();
            QStringList fields;
            fields.reserve(qsizetype(columns.size()));
            for (int c : columns)
                fields << grid->cell(c, row);
            return fields;
        },
        codec);
}
