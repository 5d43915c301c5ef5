/*
 * Writes a header and rows to an .xlsx file through libxlsxwriter, after checking them against
 * Excel's sheet and cell limits, and puts a message for the user in *error on failure. checkLimits
 * runs before any workbook exists. write then sizes each column from the header and the first
 * rows, writes every non-empty cell as a string in a text format, and lets workbook_close produce
 * the file. A failure before closing frees the workbook without creating a file; a failure while
 * closing removes whatever was left at path.
 */
#include "core/support/XlsxWriter.h"

#include <QFile>
#include <QFileInfo>
#include <xlsxwriter.h>

namespace XlsxWriter {
namespace {

// Excel's limits for one sheet and one cell.
constexpr qsizetype kMaxRows = 1048576;
constexpr qsizetype kMaxColumns = 16384;
constexpr qsizetype kMaxCellLength = 32767;
// Columns are sized from the first rows only; a long list need not be scanned.
constexpr qsizetype kRowsForWidth = 1000;

// Display width in Excel's character units: CJK and other wide characters
// take two.
int displayWidth(const QString& text) {
    int width = 0;
    // Each UTF-16 unit from U+1100 up counts as two, so "中文" is 4 and "A1" is 2.
    for (QChar c : text)
        width += c.unicode() >= 0x1100 ? 2 : 1;
    return width;
}

QString checkLimits(const QStringList& header, const QList<QStringList>& rows) {
    // The header takes a row of its own, so 1048576 data rows would need 1048577 sheet rows and
    // are refused.
    if (rows.size() + 1 > kMaxRows)
        return QStringLiteral("名单共 %1 行，超过了 Excel 工作表的上限（%2 行，含标题行）。")
            .arg(rows.size())
            .arg(kMaxRows);
    // rowNumber is 1-based, as Excel shows it: the header is 1 and rows[r] is r + 2. Only the
    // first problem found is reported.
    auto checkRow = [](const QStringList& cells, qsizetype rowNumber) -> QString {
        if (cells.size() > kMaxColumns)
            return QStringLiteral("第 %1 行有 %2 列，超过了 Excel 工作表的上限（%3 列）。")
                .arg(rowNumber)
                .arg(cells.size())
                .arg(kMaxColumns);
        for (qsizetype c = 0; c < cells.size(); ++c)
            if (cells.at(c).size() > kMaxCellLength)
                return QStringLiteral("第 %1 行第 %2 列的内容超过了 Excel 单元格的长度上限"
                                      "（%3 个字符）。")
                    .arg(rowNumber)
                    .arg(c + 1)
                    .arg(kMaxCellLength);
        return QString();
    };
    QString problem = checkRow(header, 1);
    for (qsizetype r = 0; problem.isEmpty() && r < rows.size(); ++r)
        problem = checkRow(rows.at(r), r + 2);
    return problem;
}

} // namespace

bool write(const QString& path, const QStringList& header, const QList<QStringList>& rows,
           QString* error) {
    auto fail = [&](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    // Limits first, so that a list Excel cannot hold leaves no file behind.
    if (const QString problem = checkLimits(header, rows); !problem.isEmpty())
        return fail(problem);

    const QByteArray fileName = QFile::encodeName(path);
    lxw_workbook* book = workbook_new(fileName.constData());
    if (!book)
        return fail(QStringLiteral("无法创建 Excel 文件“%1”（内存不足）。")
                        .arg(QFileInfo(path).fileName()));
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    lxw_format* text = workbook_add_format(book);
    format_set_num_format(text, "@");
    lxw_format* headerText = workbook_add_format(book);
    format_set_num_format(headerText, "@");
    format_set_bold(headerText);

    // The widest row decides how many columns get a width and the text format, even beyond the
    // header.
    qsizetype columns = header.size();
    for (const QStringList& row : rows)
        columns = qMax(columns, row.size());
    for (qsizetype c = 0; c < columns; ++c) {
        int width = c < header.size() ? displayWidth(header.at(c)) : 0;
        for (qsizetype r = 0; r < rows.size() && r < kRowsForWidth; ++r)
            if (c < rows.at(r).size())
                width = qMax(width, displayWidth(rows.at(r).at(c)));
        // Two units of padding, clamped to 8–60: a longest entry of "123456789012" (12) gives 14,
        // and an empty column gives 8.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qBound(8, width + 2, 60), text);
    }

    lxw_error result = LXW_NO_ERROR;
    auto writeRow = [&](lxw_row_t r, const QStringList& cells, lxw_format* format) {
        for (qsizetype c = 0; c < cells.size() && result == LXW_NO_ERROR; ++c) {
            // Empty cells are not written and stay blank; the column format still makes anything
            // typed there text.
            if (cells.at(c).isEmpty())
                continue;
            result = worksheet_write_string(sheet, r, lxw_col_t(c),
                                            cells.at(c).toUtf8().constData(), format);
        }
    };
    writeRow(0, header, headerText);
    // Freezes the first row, so the header stays in view while scrolling.
    if (!header.isEmpty())
        worksheet_freeze_panes(sheet, 1, 0);
    for (qsizetype r = 0; r < rows.size() && result == LXW_NO_ERROR; ++r)
        writeRow(lxw_row_t(r + 1), rows.at(r), text);
    if (result != LXW_NO_ERROR) {
        // Not expected after the limit check; keep the old file untouched.
        lxw_workbook_free(book);
        return fail(QStringLiteral("无法写入 Excel 文件“%1”（%2）。")
                        .arg(QFileInfo(path).fileName(), QString::fromUtf8(lxw_strerror(result))));
    }

    result = workbook_close(book); // writes the file and frees the workbook
    if (result == LXW_NO_ERROR)
        return true;
    // The file could not be created at all, so there is nothing to remove.
    if (result == LXW_ERROR_CREATING_XLSX_FILE)
        return fail(QStringLiteral("无法创建文件“%1”，请检查文件夹是否存在、是否有写入权限，"
                                   "以及文件是否正被其他程序使用。")
                        .arg(QFileInfo(path).fileName()));
    // The file was begun but not finished: a half-written workbook is no use.
    QFile::remove(path);
    return fail(
        QStringLiteral("写入 Excel 文件“%1”失败，文件未能完成，请检查磁盘空间后重试（%2）。")
            .arg(QFileInfo(path).fileName(), QString::fromUtf8(lxw_strerror(result))));
}

} // namespace XlsxWriter
