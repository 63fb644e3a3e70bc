#pragma once

#include <QString>
#include <stdexcept>

// The program's error for the user: a command that cannot go on, with a Hungarian text that
// can be shown as it is. Every layer throws it; the command boundary shows it.
class UserError : public std::runtime_error {
public:
    explicit UserError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The database file is held by another program: it is healthy, only busy for now.
class DbInUse : public UserError {
public:
    using UserError::UserError;
};
