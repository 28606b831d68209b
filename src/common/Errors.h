#pragma once
// Errors that model classes raise to their callers, carrying the number and text the program shows.
#include <QString>

#include <stdexcept>

class AppError : public std::runtime_error {
public:
    AppError(int number, const QString& description, const QString& source = QString())
        : std::runtime_error(description.toStdString()), m_number(number), m_description(description), m_source(source)
    {
    }
    int number() const { return m_number; }
    QString description() const { return m_description; }
    QString source() const { return m_source; }

private:
    int m_number;
    QString m_description;
    QString m_source;
};

// Error 445: an object used in the wrong state.
constexpr int kErrInvalidState = 445;
inline const QString kTextNotOpen = QStringLiteral("オブジェクトが無効な状態で呼ばれました");
inline const QString kTextAlreadyOpen = QStringLiteral("オブジェクトが有効な状態で呼ばれました");

class InvalidStateError : public AppError {
public:
    explicit InvalidStateError(const QString& description = kTextNotOpen, const QString& source = QString())
        : AppError(kErrInvalidState, description, source)
    {
    }
};

// "description number (Routine)": the text most routines show for an error they caught; the shared error helper
// puts a blank before the closing parenthesis (withBlank).
inline QString errorText(const AppError& e, const QString& routine, bool withBlank = false)
{
    return e.description() + QLatin1Char(' ') + QString::number(e.number()) + QStringLiteral(" (") + routine
        + (withBlank ? QStringLiteral(" )") : QStringLiteral(")"));
}
