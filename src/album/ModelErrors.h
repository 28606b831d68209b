#pragma once
// The errors the model classes raise to their callers besides the state error of common/Errors.h.
#include "common/Errors.h"

// Error 5: a position or a reference that is not in the list.
constexpr int kErrInvalidArgument = 5;
inline const QString kTextInvalidArgument = QStringLiteral("プロシージャの呼び出し、または引数が不正です。");
// Error 13: a text that does not convert to the type asked for.
constexpr int kErrTypeMismatch = 13;
inline const QString kTextTypeMismatch = QStringLiteral("型が一致しません。");
// Error 11: a division by zero (a layout with no photo cells).
constexpr int kErrDivisionByZero = 11;
inline const QString kTextDivisionByZero = QStringLiteral("0 で除算しました。");

// Error 6 (overflow): a photo or drawing key past the largest its seven digits hold (the text names the bound).
constexpr int kErrNumbersUsedUp = 6;

class InvalidArgumentError : public AppError {
public:
    explicit InvalidArgumentError(const QString& source = QString())
        : AppError(kErrInvalidArgument, kTextInvalidArgument, source)
    {
    }
};

class TypeMismatchError : public AppError {
public:
    explicit TypeMismatchError(const QString& source = QString())
        : AppError(kErrTypeMismatch, kTextTypeMismatch, source)
    {
    }
};
