#include "app/AppRoot.h"
#include "core/store/Database.h"
#include "ui/common/Dialogs.h"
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

    // The database is delivered ready-made; a missing one is created with its schema.
    runUserAction([] { ensureDatabase(); });

    int rc = 0;
    {
        AppRoot root;
        root.drawScreen()->showMaximized();
        rc = app.exec();
    }
    closeDatabaseConnections();
    return rc;
}
