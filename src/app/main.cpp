#include "app/AppForms.h"
#include "app/ufrmMain.h"
#include "data/SqliteHelper.h"
#include "util/AppError.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(resources); // pictures and icons live in the static core library
    app.setApplicationName(QStringLiteral("Quorva"));
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/prize.png")));

    // The database is delivered ready-made; a missing one is created with its schema.
    RunUserAction([] { EnsureDatabase(); });

    // Every window is created once, in this order; the draw screen is the
    // main window and closing it ends the program.
    TFrmMain mainWindow;
    frmMain = &mainWindow;

    mainWindow.showMaximized();
    const int rc = app.exec();
    CloseDatabaseConnections();
    return rc;
}
