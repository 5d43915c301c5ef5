#pragma once

#include "core/support/AppError.h"

#include <QString>

// Runs one user action; an AppError (or any std::exception) that escapes it is
// shown in the error box and the action simply ends, like the standard error
// display of a desktop toolkit. Returns false when the action failed.
template <typename Fn> bool runUserAction(Fn&& fn);

// Shows an error that ended a user action (the error box "错误").
void showUnhandledError(const QString& text);

// The same for an action that works on the data file: an error is shown in
// one box that begins with `notDone`, a Chinese sentence saying what was not
// done, followed by what to do and the engine's text.
template <typename Fn> bool runStoreAction(const QString& notDone, Fn&& fn);
void showStoreError(const QString& notDone, const QString& engineText);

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

template <typename Fn> bool runStoreAction(const QString& notDone, Fn&& fn) {
    try {
        fn();
        return true;
    } catch (const AppError& e) {
        showStoreError(notDone, e.message());
    } catch (const std::exception& e) {
        showStoreError(notDone, QString::fromLocal8Bit(e.what()));
    }
    return false;
}
