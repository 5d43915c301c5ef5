#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// Writes a list as tab-separated text: the header line, then one line per
// row, a TAB after every field and CR LF after every line, encoded in
// `codec`. Throws AppError with the system's reason when the file cannot be
// created or written; what was written stays in the file.
void writeTabList(const QString& path, const QStringList& header, int rowCount,
                  const std::function<QStringList(int row)>& row, const QByteArray& codec);
