#pragma once

#include "core/store/StatementResult.h"

#include <QString>

// The program's three message boxes (all modal, through the Dialogs seam).
void showInfo(const QString& text); // caption "完成", information icon, OK
bool askYesNo(const QString& text); // caption "确认", question icon; true only on Yes
// The same for a question whose Yes destroys data: No is the default button.
bool askYesNoDefaultNo(const QString& text);
void showError(const QString& text); // caption "错误", error icon, OK
// A plain box with only an OK button (used for statement errors).
void showPlainMessage(const QString& text);
// Shows a failed statement's error in the plain box; true when it went through.
bool reportStatement(const StatementResult& result);
