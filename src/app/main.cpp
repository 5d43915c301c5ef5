#include "app/AppForms.h"
#include "app/ufrmMain.h"
#include "data/SqliteHelper.h"
#include "forms/names/ufrmName.h"
#include "forms/prizes/ufrmPrize.h"
#include "forms/prizes/ufrmPrizeEdit.h"
#include "util/AppError.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("Quorva"));
    InitResources();
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/prize.png")));

    // The database is delivered ready-made; a missing one is created with its schema.
    RunUserAction([] { EnsureDatabase(); });

    // Every window is created once, in this order; the draw screen is the
    // main window and closing it ends the program. The others are hidden
    // until the menu shows them, and closing them only hides them.
    TFrmMain mainWindow;
    frmMain = &mainWindow;
    frmName = new TfrmName(&mainWindow);
    Windows().name = frmName;
    Windows().exportWinners = [] { frmName->ExportWinners(); };
    RunUserAction([&] {
        frmPrize = new TFrmPrize(&mainWindow); // loads its grid from the database
        Windows().prize = frmPrize;
    });
    frmPrizeEdit = new TfrmPrizeEdit(&mainWindow);

    mainWindow.showMaximized();
    const int rc = app.exec();
    CloseDatabaseConnections();
    return rc;
}
