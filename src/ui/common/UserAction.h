#pragma once

#include "core/support/AppError.h"

#include <QString>

// Runs one user action; an AppError (or any std::exception) that escapes it is
// shown in the error box and the action simply ends, like the standard error
// display of a desktop toolkit. Returns false when the action failed.
template <typename Fn> bool runUserAction(Fn&& fn);

// Shows an error that ended a user action (the error box "错误").
void showUnhandledError(const QString& text);

template <typename Fn> bool runUserAction(Fn&& fn) {
    try {
        fn();
        return true;
    } catch (const AppError& e) {
        showUnhandledError(e.message());
    } catch (const std::exception& e) {
        showUnhandledError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}
