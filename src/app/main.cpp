#include "app/AppRoot.h"
#include "app/StartUp.h"
#include "core/store/Connection.h"
#include "core/support/ProgramLock.h"
#include "ui/common/Dialogs.h"
#include "ui/common/Resources.h"
#include "ui/draw/DrawScreen.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quorva"));
    initResources();
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/prize.png")));
    // Standard dialogs and buttons speak Chinese.
    Dialogs::installToolkitTranslation();

    // One copy of the program per program folder.
    ProgramLock lock;
    if (!claimProgramFolder(lock))
        return 1;

    int rc = 0;
    {
        // The draw screen is painted first; the data file is opened (and
        // created with its schema when missing) right after.
        AppRoot root(AppRoot::Start::AfterFirstFrame);
        root.drawScreen()->showMaximized();
        rc = app.exec();
    }
    closeDatabaseConnections();
    return rc;
}
