/*
 * Keeps participant photos in one folder and links them to entries by file name. fileFor turns a
 * stored name into a path only when it names an existing plain file there, and copyIn brings a
 * single photo in. matchFolder keys a folder's photos by folded base name, asks the store which
 * entries match, copies those photos with copyIn and stores their names in one call.
 */
#include "core/names/PhotoFolder.h"

#include "core/store/Connection.h"
#include "core/store/Store.h"
#include "core/support/AppError.h"
#include "core/support/AsciiText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace PhotoFolder {

QString path() {
    return appFilePath(kFolder);
}

bool isPlainFileName(const QString& name) {
    // Without separators or dot names, a stored name joined to the folder path cannot reach
    // outside that folder.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

QString fileFor(const QString& picName) {
    if (!isPlainFileName(picName))
        return QString();
    const QString file = path() + QLatin1Char('/') + picName;
    return QFileInfo(file).isFile() ? file : QString();
}

bool isPhotoFile(const QString& fileName) {
    static const QStringList kEndings{QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("png"), QStringLiteral("bmp"),
                                      QStringLiteral("gif"), QStringLiteral("webp")};
    return kEndings.contains(QFileInfo(fileName).suffix().toLower());
}

QString copyIn(const QString& sourceFile) {
    const QFileInfo source(sourceFile);
    const QFileInfo target(path() + QLatin1Char('/') + source.fileName());
    // The photo is there already (chosen from the folder itself): removing
    // the "old" one would remove it.
    if (target.exists() && target.canonicalFilePath() == source.canonicalFilePath())
        return QString();
    if (!QDir().mkpath(path()))
        return QStringLiteral("无法创建文件夹“") + path() + QStringLiteral("”。");
    // A photo chosen again replaces the one there.
    QFile::remove(target.filePath());
    QFile file(source.absoluteFilePath());
    // QFile::copy does not overwrite an existing file, hence the removal above; if that removal
    // failed, the copy fails and its error text is returned.
    if (!file.copy(target.filePath()))
        return file.errorString();
    return QString();
}

MatchResult matchFolder(Store& store, const QString& sourceFolder) {
    MatchResult out;
    // The photo of each folded name: the first file in name order when two
    // differ only in their ending.
    QHash<QString, QFileInfo> byName;
    QStringList folded;
    const QFileInfoList files =
        QDir(sourceFolder).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo& f : files) {
        if (!isPhotoFile(f.fileName()))
            continue;
        ++out.photos;
        // completeBaseName keeps inner dots: "Li.Ming.jpg" gives "Li.Ming". A file such as ".png"
        // has an empty key, so it is counted in photos but never matched.
        const QString key = asciiLower(f.completeBaseName());
        if (key.isEmpty() || byName.contains(key))
            continue;
        byName.insert(key, f);
        folded << key;
    }
    QHash<QString, QString> titles;
    try {
        titles = store.titlesByFolded(folded);
    } catch (const AppError& e) {
        out.error = e.message();
        return out;
    }
    // With no match, the function returns before the folder is created; matched stays 0 and
    // nothing is copied.
    if (titles.isEmpty())
        return out;
    const QString target = path();
    if (!QDir().mkpath(target)) {
        out.error = QStringLiteral("无法创建文件夹“") + target + QStringLiteral("”。");
        return out;
    }
    QHash<QString, QString> photos; // stored text -> file name
    for (auto it = titles.cbegin(); it != titles.cend(); ++it) {
        // Each key of titles is looked up in byName, so the store's answer is read as folded name
        // to stored text.
        const QFileInfo& source = byName[it.key()];
        const QString name = source.fileName();
        // A photo that cannot be copied leaves its participant out of photos, so no name is stored
        // for a file that is not there.
        if (const QString why = copyIn(source.absoluteFilePath()); !why.isEmpty()) {
            out.notCopied << name + QStringLiteral("：") + why;
            continue;
        }
        photos.insert(it.value(), name);
    }
    // Copies made above stay in the folder even when storing the names then fails.
    try {
        const StatementResult r = store.setPhotosByTitle(photos, &out.matched);
        if (!r)
            out.error = r.error;
    } catch (const AppError& e) {
        out.error = e.message();
    }
    return out;
}

} // namespace PhotoFolder
