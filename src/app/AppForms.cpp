/*
 * Defines the global window pointers, which stay null until set, registers the built-in resources
 * at most once, keeps one shared AppWindows record, and brings a secondary window forward.
 */
#include "app/AppForms.h"

#include <QWidget>

TFrmMain* frmMain = nullptr;
TfrmName* frmName = nullptr;
TFrmPrize* frmPrize = nullptr;
TfrmPrizeEdit* frmPrizeEdit = nullptr;

static void initQuorvaResources() { Q_INIT_RESOURCE(resources); }

void InitResources() {
    // A second call finds the flag set and registers nothing.
    static bool done = false;
    if (!done) {
        done = true;
        initQuorvaResources();
    }
}

AppWindows& Windows() {
    static AppWindows w;
    return w;
}

void ShowNonModal(QWidget* window) {
    if (!window)
        return;
    // A minimized window is restored first, so that it is raised and activated at its normal size.
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}
