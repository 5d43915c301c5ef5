#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Writes a list as an Excel workbook: one sheet, a bold header row that stays
// in view, then the rows. Every cell is stored as text in a text-formatted
// column, so "007" or a long number stays exactly as written.
namespace XlsxWriter {

// Replaces any file at `path`. Returns false with the reason for the user in
// *error when the list cannot be written; nothing is written then unless the
// failure happened while the file itself was being written.
bool write(const QString& path, const QStringList& header, const QList<QStringList>& rows,
           QString* error);

} // namespace XlsxWriter
