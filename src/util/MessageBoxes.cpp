/*
 * Fixes the caption and icon of each message box on top of the Dialogs functions;
 * ShowUnhandledError, which RunUserAction calls, shows its text as an ordinary error box.
 */
#include "util/MessageBoxes.h"

#include "util/AppError.h"
#include "util/Dialogs.h"

void ShowInfo(const QString& text) {
    Dialogs::ShowMessage(Dialogs::Kind::Info, QStringLiteral("完成"), text);
}

bool AskYesNo(const QString& text) { return Dialogs::AskQuestion(QStringLiteral("确认"), text); }

void ShowError(const QString& text) {
    Dialogs::ShowMessage(Dialogs::Kind::Error, QStringLiteral("错误"), text);
}

void ShowPlainMessage(const QString& text) {
    Dialogs::ShowMessage(Dialogs::Kind::Message, QStringLiteral("Quorva抽奖软件"), text);
}

void ShowUnhandledError(const QString& text) { ShowError(text); }
