#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <stdexcept>

// Every failure that a handler may show to the user: its text is what the error box says; the details,
// when there are any, are what the box shows only when asked (the engine's own words, for support).
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message, const QString& details = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_details(details) {}
    const QString& message() const { return m_message; }
    const QString& details() const { return m_details; }

private:
    QString m_message;
    QString m_details;
};

// A failure reported by the database engine, with the engine's own text and its status codes.
class DbError : public AppError {
public:
    // The engine's ISC status codes (gds codes) this program reacts to.
    static constexpr int kDeadlock = 335544336;       // isc_deadlock
    static constexpr int kLockConflict = 335544345;   // isc_lock_conflict
    static constexpr int kLockTimeout = 335544510;    // isc_lock_timeout
    static constexpr int kAlreadyOpened = 335545107;  // isc_already_opened: another engine instance has it
    static constexpr int kUpdateConflict = 335544451; // isc_update_conflict
    static constexpr int kUniqueKeyViolation = 335544665; // isc_unique_key_violation
    static constexpr int kNoDuplicates = 335544349;       // isc_no_dup: a unique index refused the key

    // gdsCodes: every isc_arg_gds code of the engine's status vector, the primary one first; arguments:
    // the text arguments that followed each of them; osError: the system's error number (errno) the
    // engine reported, 0 when none.
    explicit DbError(const QString& message, QVector<int> gdsCodes = {}, const QString& details = {},
                     QVector<QStringList> arguments = {}, int osError = 0)
        : AppError(message, details), m_gdsCodes(std::move(gdsCodes)), m_arguments(std::move(arguments)),
          m_osError(osError) {}

    // The same failure told in other words.
    DbError reworded(const QString& message, const QString& details) const {
        return DbError(message, m_gdsCodes, details, m_arguments, m_osError);
    }

    // The primary ISC status code; 0 when the failure did not come from the engine.
    int gdsCode() const { return m_gdsCodes.value(0); }
    const QVector<int>& gdsCodes() const { return m_gdsCodes; }
    bool hasGdsCode(int code) const { return m_gdsCodes.contains(code); }
    // The text arguments the engine gave with code (e.g. the access and the kind of object it refused).
    QStringList arguments(int code) const { return m_arguments.value(m_gdsCodes.indexOf(code)); }
    // Those of every time code occurs, in order.
    QStringList allArguments(int code) const {
        QStringList out;
        for (qsizetype i = 0; i < m_gdsCodes.size(); ++i)
            if (m_gdsCodes[i] == code)
                out << m_arguments.value(i);
        return out;
    }
    int osError() const { return m_osError; }

    // Another program (another engine instance) holds the database file, or a lock on it cannot be had.
    bool isDatabaseBusy() const {
        for (int code : {kAlreadyOpened, kLockConflict, kLockTimeout, kDeadlock})
            if (hasGdsCode(code))
                return true;
        return false;
    }

    // A statement met another transaction's change of the same row: one made since this transaction
    // began, or one still being made. Done again in a new transaction, the statement sees that change.
    bool isConcurrentUpdate() const {
        for (int code : {kDeadlock, kUpdateConflict, kLockConflict})
            if (hasGdsCode(code))
                return true;
        return false;
    }
    // A unique key or constraint refused a row.
    bool isDuplicateKey() const { return hasGdsCode(kUniqueKeyViolation) || hasGdsCode(kNoDuplicates); }

private:
    QVector<int> m_gdsCodes;
    QVector<QStringList> m_arguments; // one list per code of m_gdsCodes
    int m_osError = 0;
};

// A text that should have been a number or a date.
class ConversionError : public AppError {
public:
    using AppError::AppError;
};
