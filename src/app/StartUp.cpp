#include "app/StartUp.h"

#include "core/store/Store.h"
#include "core/support/ProgramLock.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/UserAction.h"

const char* const kAlreadyRunningText =
    "Quorva抽奖软件已经在运行：这个程序文件夹正被另一个抽奖窗口使用。\r"
    "两个窗口同时抽奖会重复抽取名额，所以本次启动将退出；请切换到已经打开的抽奖窗口。";

bool claimProgramFolder(ProgramLock& lock) {
    if (lock.tryLock() != ProgramLock::Outcome::HeldElsewhere)
        return true; // held here, or no lock possible on this folder: nothing to tell
    showError(QString::fromUtf8(kAlreadyRunningText));
    return false;
}

bool openDataFile(Store& store) {
    if (!runUserAction([&store] { store.ensure(); }))
        return false;
    // The draw log and the void mark: when they cannot be added the draw
    // goes on without them.
    runUserAction([&store] {
        const QString warning = store.missingExtrasWarning();
        if (!warning.isEmpty())
            showError(warning);
    });
    return true;
}
