/*
 * Builds the AppErrors the rules raise (numbers 13, 91 and 6), converts rule texts to numbers,
 * splits lists and reports an error by message box.
 */
#include "check/CheckRuleSupport.h"

#include "common/MessageSeam.h"
#include "common/StringFunctions.h"

#include <cmath>

namespace checkrules {

AppError TypeMismatch(const QString& text)
{
    // The offending text is added in parentheses only when it is not empty.
    return AppError(13,
                    QStringLiteral("型が一致しません。")
                        + (text.isEmpty() ? QString() : QStringLiteral(" (") + text + QLatin1Char(')')));
}

AppError MissingItem(const QString& name)
{
    return AppError(91,
                    QStringLiteral("オブジェクト変数または With ブロック変数が設定されていません。 (") + name
                        + QLatin1Char(')'));
}

double RequireNumber(const QString& text)
{
    const std::optional<double> number = NumericValue(text);
    if (!number)
        throw TypeMismatch(text);
    return *number;
}

qint64 RequireWholeNumber(const QString& text)
{
    const double number = RequireNumber(text);
    // The bound stays under the qint64 maximum of about 9.22e18, so the cast below cannot
    // overflow; NaN and infinities are refused too.
    if (!std::isfinite(number) || std::fabs(number) > 9.2e18)
        throw AppError(6, QStringLiteral("オーバーフローしました。"));
    // nearbyint follows the current rounding mode, which by default rounds half to even: 2.5 gives
    // 2, 3.5 gives 4.
    return qint64(std::nearbyint(number));
}

QStringList SplitList(const QString& text, QChar separator)
{
    // Splitting an empty text would give one empty entry; "a;;b" still gives three entries, one
    // empty.
    if (text.isEmpty())
        return {};
    return text.split(separator);
}

void ShowErrorMessage(const std::exception& error, const QString& routine)
{
    // AppErrors are formatted with their own number; any other exception is shown with number 0.
    if (const auto* app = dynamic_cast<const AppError*>(&error)) {
        MsgBox(errorText(*app, routine, true));
        return;
    }
    MsgBox(QString::fromUtf8(error.what()) + QStringLiteral(" 0 (") + routine + QStringLiteral(" )"));
}

} // namespace checkrules
