#include "app/AppRoot.h"
#include "app/StartUp.h"
#include "core/store/Database.h"
#include "core/store/Store.h"
#include "core/support/ProgramLock.h"
#include "ui/common/Dialogs.h"
#include "ui/common/MessageBoxes.h"
#include "ui/common/Resources.h"
#include "ui/common/UserAction.h"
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

    // The database is delivered ready-made; a missing one is created with its schema.
    // A data file that cannot be used is told once, here.
    const bool databaseUsable = runUserAction([] { ensureDatabase(); });
    // The draw log and the void mark are added to a database made by another
    // client; when that fails the draw goes on without them, said once here.
    if (databaseUsable)
        runUserAction([] {
            const QString warning = Store::missingExtrasWarning();
            if (!warning.isEmpty())
                showError(warning);
        });

    int rc = 0;
    {
        AppRoot root(databaseUsable);
        root.drawScreen()->showMaximized();
        rc = app.exec();
    }
    closeDatabaseConnections();
    return rc;
}
