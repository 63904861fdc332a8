#pragma once

#include <QString>
#include <stdexcept>

// Every failure that a handler may show to the user: its text is what the error box says.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A failure reported by the database engine, with the engine's own text.
class DbError : public AppError {
public:
    explicit DbError(const QString& message, int sqlCode = 0) : AppError(message), m_sqlCode(sqlCode) {}
    int sqlCode() const { return m_sqlCode; }

private:
    int m_sqlCode;
};

// A text that should have been a number or a date.
class ConversionError : public AppError {
public:
    using AppError::AppError;
};
