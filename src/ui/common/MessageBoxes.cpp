/*
 * Thin wrappers give each kind of box its fixed caption and icon and pass the text on to the
 * Dialogs layer. The report functions show an error only when the statement failed and return
 * result.ok unchanged, so a caller can show the error and branch in one line.
 */
#include "ui/common/MessageBoxes.h"

#include "core/store/StoreErrorText.h"
#include "ui/common/Dialogs.h"
#include "ui/common/UserAction.h"

void showInfo(const QString& text) {
    Dialogs::showMessage(Dialogs::Kind::Info, QStringLiteral("完成"), text);
}

bool askYesNo(const QString& text) {
    return Dialogs::askQuestion(QStringLiteral("确认"), text);
}

bool askYesNoDefaultNo(const QString& text) {
    return Dialogs::askQuestion(QStringLiteral("确认"), text, /*defaultNo=*/true);
}

void showError(const QString& text) {
    Dialogs::showMessage(Dialogs::Kind::Error, QStringLiteral("错误"), text);
}

void showPlainMessage(const QString& text) {
    Dialogs::showMessage(Dialogs::Kind::Message, QStringLiteral("Quorva抽奖软件"), text);
}

void showUnhandledError(const QString& text) {
    showError(text);
}

bool reportStatement(const StatementResult& result) {
    if (!result.ok)
        showPlainMessage(result.error);
    return result.ok;
}

void showStoreError(const QString& notDone, const QString& engineText) {
    showError(storeFailureText(notDone, engineText));
}

// The error box opens only on failure, with the text that storeFailureText builds from `notDone`
// and the engine's message.
bool reportStoreResult(const QString& notDone, const StatementResult& result) {
    if (!result.ok)
        showStoreError(notDone, result.error);
    return result.ok;
}
