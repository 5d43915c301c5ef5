#pragma once

#include <QString>
#include <QStringList>

class Store;

// Participant photos: tb_Name.PicName names a file in the folder
// Data/人员照片 beside the program.
namespace PhotoFolder {

// The folder relative to the program folder, and as an absolute path.
inline const QString kFolder = QStringLiteral("Data/人员照片");
QString path();

// True for a name that can only mean a file inside the folder: not empty, no
// folder part, not "." or "..".
bool isPlainFileName(const QString& name);
// The absolute path of the photo named `picName` when that file exists in
// the folder; empty otherwise (no photo, a missing file, a name with a path).
QString fileFor(const QString& picName);
// True for the file kinds offered as photos (by their ending).
bool isPhotoFile(const QString& fileName);

// Copies a photo file into the folder under its own name, replacing a photo
// of that name there; a file already in the folder stays as it is. Returns
// why the copy failed; empty when the photo is in the folder.
QString copyIn(const QString& sourceFile);

// What matching a folder of photos did.
struct MatchResult {
    int photos = 0;        // photo files in the chosen folder
    qint64 matched = 0;    // participants that took a photo
    QStringList notCopied; // matched files that could not be copied (with the reason)
    QString error;         // the data file refused; nothing was stored
};

// Gives every participant whose text equals a photo's file name without its
// ending (ASCII letter case ignored) that photo: the file is copied into the
// folder and its name stored. Photos that match nobody are not copied.
MatchResult matchFolder(Store& store, const QString& sourceFolder);

} // namespace PhotoFolder
