/*
 * Wraps the store's backup and restore in the user's dialogs. Each command asks for a path and
 * stops quietly on Cancel. It checks or confirms before touching anything, then reports the
 * store's result with the path in native separators. restoreData does nothing while drawBusy
 * holds, and only its true return means the data changed.
 */
#include "ui/common/DataBackupCommands.h"

#include "core/store/Store.h"
#include "core/support/BidiText.h"
#include "ui/common/Dialogs.h"
#include "ui/common/MessageBoxes.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace DataBackupCommands {

void backupData(const Store& store) {
    // The current time to the second keeps repeated backups from proposing the same name.
    const QString proposal =
        QStringLiteral("抽奖数据备份") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_hhmmss"));
    const QString path = Dialogs::askSaveFileName(QStringLiteral("数据备份文件(*.dll)|*.dll"),
                                                  QStringLiteral(".dll"), proposal);
    if (path.isEmpty())
        return;
    // The save dialog is opened without its own overwrite prompt, so an existing file is confirmed
    // here, with No as the default.
    if (QFileInfo::exists(path) && !askYesNoDefaultNo(QStringLiteral("该文件已经存在，要覆盖吗？")))
        return;
    const StatementResult r = store.backupTo(path);
    if (!r) {
        showStoreError(QStringLiteral("数据没有备份"), r.error);
        return;
    }
    showInfo(QStringLiteral("数据已备份到：") + isolateText(QDir::toNativeSeparators(path)));
}

bool restoreData(Store& store, bool drawBusy) {
    if (drawBusy) {
        showError(QStringLiteral(
            "正在抽奖或导入名单，现在不能恢复数据。请等本轮抽奖或导入结束后再恢复。"));
        return false;
    }
    const QString path =
        Dialogs::askOpenFileName(QStringLiteral("选择要恢复的数据备份"),
                                 QStringLiteral("数据备份文件 (*.dll);;所有文件 (*)"));
    if (path.isEmpty())
        return false;
    // A file the store rejects is reported before the user is asked anything, and nothing changes.
    if (const std::optional<QString> problem = store.backupFileProblem(path)) {
        showError(*problem + QStringLiteral("\r没有恢复，当前数据没有改动。"));
        return false;
    }
    if (!askYesNoDefaultNo(QStringLiteral("将用备份“") +
                           isolateText(QDir::toNativeSeparators(path)) +
                           QStringLiteral("”替换当前的全部数据（奖项、名单和中奖记录）。"
                                          "当前数据会另存为带日期的备份文件。是否继续恢复？")))
        return false;
    QString kept;
    // `kept` receives where the store saved the replaced data, and the success message shows it.
    const StatementResult r = store.restoreFrom(path, &kept);
    if (!r) {
        showStoreError(QStringLiteral("数据没有恢复，当前数据没有改动"), r.error);
        return false;
    }
    showInfo(QStringLiteral("数据已从备份恢复。原来的数据已另存为：") +
             isolateText(QDir::toNativeSeparators(kept)));
    return true;
}

} // namespace DataBackupCommands
