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
