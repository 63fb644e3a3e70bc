#pragma once

#include <QString>
#include <stdexcept>

// An error of the data layer, carrying a Hungarian text that can be shown to the user as it is.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

// The database file is held by another program: it is healthy, only busy for now.
class DbInUse : public DbError {
public:
    using DbError::DbError;
};
