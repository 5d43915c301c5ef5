#include "app/AppForms.h"

#include <QWidget>

TFrmMain* frmMain = nullptr;
TfrmName* frmName = nullptr;
TFrmPrize* frmPrize = nullptr;
TfrmPrizeEdit* frmPrizeEdit = nullptr;

AppWindows& Windows() {
    static AppWindows w;
    return w;
}

void ShowNonModal(QWidget* window) {
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}
