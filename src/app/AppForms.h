#pragma once

#include <functional>

class QWidget;
class TFrmMain;
class TfrmName;
class TFrmPrize;
class TfrmPrizeEdit;

// The program's windows, each created once at start (main.cpp). A window that
// was not created (as in most tests) is null.
extern TFrmMain* frmMain;
extern TfrmName* frmName;
extern TFrmPrize* frmPrize;
extern TfrmPrizeEdit* frmPrizeEdit;

// What the draw screen's menu reaches in the other windows.
struct AppWindows {
    QWidget* prize = nullptr;
    QWidget* name = nullptr;
    QWidget* setting = nullptr;
    // The participant list's winners export (load the winners, then save them).
    std::function<void()> exportWinners;
};
AppWindows& Windows();

// Shows a secondary window without making it modal; one already visible is
// only brought forward.
void ShowNonModal(QWidget* window);

// Registers the built-in pictures and icons (they live in the static core library).
void InitResources();
