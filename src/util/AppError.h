#pragma once

#include <QString>
#include <stdexcept>

// An error that carries a user-facing message. Database and configuration
// failures travel up as this until the user action that caused them ends.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Runs one user action; an AppError (or any std::exception) that escapes it is
// shown in the error box and the action simply ends, like the standard error
// display of a desktop toolkit. Returns false when the action failed.
template <typename Fn> bool RunUserAction(Fn&& fn);

void ShowUnhandledError(const QString& text);

template <typename Fn> bool RunUserAction(Fn&& fn) {
    try {
        fn();
        return true;
    } catch (const AppError& e) {
        ShowUnhandledError(e.message());
    } catch (const std::exception& e) {
        ShowUnhandledError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}
