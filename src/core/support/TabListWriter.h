#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Writes a list as tab-separated text: the header line, then one line per
// row, a TAB after every field and CR LF after every line, encoded in
// `codec`. The list is written beside `path` and then put in its place, so
// the file at `path` is replaced whole or stays as it was. Returns the first
// field that `codec` cannot hold, and then writes nothing; throws AppError
// with the system's reason when the file cannot be written.
std::optional<QString> writeTabList(const QString& path, const QStringList& header, int rowCount,
                                    const std::function<QStringList(int row)>& row,
                                    const QByteArray& codec);
