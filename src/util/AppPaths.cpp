/*
 * Returns the program folder: the override when one is set, otherwise the executable's folder,
 * always with a trailing slash.
 */
#include "util/AppPaths.h"

#include <QCoreApplication>

namespace {
QString& folderOverride() {
    static QString f;
    return f;
}
} // namespace

QString ProgramFolder() {
    QString f = folderOverride();
    if (f.isEmpty())
        f = QCoreApplication::applicationDirPath();
    if (!f.endsWith('/'))
        f += '/';
    return f;
}

void SetProgramFolder(const QString& folder) { folderOverride() = folder; }
