#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class GridAdapter;

// Saves what the grid shows as a tab-separated text file chosen in a save
// dialog (visible columns in definition order, TAB after every field, CR LF
// after every line), in `codec`.
// `keepAlive` is called now and then while the rows are written.
void exportGridToText(GridAdapter* grid, const QString& fileName, const QByteArray& codec,
                      const std::function<void()>& keepAlive = {});
// The same for any list: a header and rows, saved as tab-separated text in
// `codec`, or as an Excel workbook when the chosen name ends in .xlsx. The
// file is replaced whole or not at all; a text that `codec` cannot hold is
// refused with a message before anything is written.
void exportListToFile(const QString& fileName, const QStringList& header, int rowCount,
                      const std::function<QStringList(int row)>& row, const QByteArray& codec);
