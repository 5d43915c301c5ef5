#pragma once

#include <QString>

// The program's three message boxes (all modal, through the Dialogs seam).
void ShowInfo(const QString& text);  // caption "完成", information icon, OK
bool AskYesNo(const QString& text);  // caption "确认", question icon; true only on Yes
void ShowError(const QString& text); // caption "错误", error icon, OK
// A plain box with only an OK button (used for statement errors).
void ShowPlainMessage(const QString& text);
