#include "ui/common/FileLists.h"

#include <QComboBox>
#include <QDir>
#include <QSignalBlocker>

void listFiles(const QString& folder, QComboBox* list) {
    if (!list)
        return;
    list->clear();
    // Every kind of file takes part; folders, "." and ".." included, are left out.
    const QDir dir(folder);
    const QStringList names =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    list->addItems(names);
    // A fixed drop-down list selects its first entry when it gets one.
    list->setCurrentIndex(-1);
}

void selectComboItem(QComboBox* list, const QString& value) {
    if (!list)
        return;
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemText(i) == value) {
            const QSignalBlocker quiet(list);
            list->setCurrentIndex(i);
            return;
        }
    }
}
