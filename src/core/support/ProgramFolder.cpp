/*
 * Returns the folder set by setProgramFolder, or else the executable's folder, with a trailing
 * slash added when it is missing.
 */
#include "core/support/ProgramFolder.h"

#include <QCoreApplication>

namespace {
QString& folderOverride() {
    static QString f;
    return f;
}
} // namespace

QString programFolder() {
    QString f = folderOverride();
    if (f.isEmpty())
        f = QCoreApplication::applicationDirPath();
    if (!f.endsWith('/'))
        f += '/';
    return f;
}

void setProgramFolder(const QString& folder) {
    folderOverride() = folder;
}
