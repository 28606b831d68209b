#include "platform/EstimationProvider.h"

#include "platform/OutsidePrograms.h"
#include "platform/Process.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace platform {

namespace {

constexpr int kPollMsecs = 50;
constexpr int kErrCannotStart = 429;
constexpr int kErrFailed = 5;

ProviderAnswer failed(int number, const QString& text)
{
    ProviderAnswer a;
    a.outcome = ProviderAnswer::Outcome::Failed;
    a.errorNumber = number;
    a.errorText = text;
    return a;
}

QByteArray parameterText(const ProviderParameters& parameters)
{
    QByteArray out;
    for (const auto& [name, value] : parameters) {
        QString v = value;
        v.replace(QLatin1Char('\r'), QLatin1Char(' '));
        v.replace(QLatin1Char('\n'), QLatin1Char(' '));
        out += name.toUtf8() + '=' + v.toUtf8() + '\n';
    }
    return out;
}

ProviderParameters readParameters(const QByteArray& bytes)
{
    ProviderParameters out;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        out.append({QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1))});
    }
    return out;
}

QByteArray readAll(const QString& path, bool* ok)
{
    QFile f(path);
    *ok = QFileInfo(path).isFile() && f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

} // namespace

bool isProviderInstalled(const QString& name)
{
    return QFileInfo(outsideProgramPath(name)).isFile();
}

ProviderAnswer requestProviderData(const QString& name, const ProviderParameters& parameters,
                                   const std::function<void()>& onPoll)
{
    const QString program = outsideProgramPath(name);
    if (!QFileInfo(program).isFile())
        return failed(kErrCannotStart, QStringLiteral("見積連携のデータ提供プログラムがありません。(")
                                           + QFileInfo(program).fileName() + QLatin1Char(')'));
    QTemporaryDir exchange;
    if (!exchange.isValid())
        return failed(kErrFailed, QStringLiteral("見積連携の作業フォルダを作成できません。"));
    const QString parameterFile = exchange.filePath(QStringLiteral("parameters.txt"));
    const QString resultFile = exchange.filePath(QStringLiteral("result.xml"));
    {
        QFile f(parameterFile);
        const QByteArray text = parameterText(parameters);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            return failed(kErrFailed, QStringLiteral("見積連携の作業ファイルを書き込めません。"));
    }
    QString startError;
    const int code = runAndWait(program, {parameterFile, resultFile}, kPollMsecs,
                                [&onPoll] {
                                    if (onPoll)
                                        onPoll();
                                    return true;
                                },
                                &startError);
    if (code == 1) {
        ProviderAnswer a;
        a.outcome = ProviderAnswer::Outcome::NotDelivered;
        return a;
    }
    if (code != 0)
        return failed(code < 0 ? kErrCannotStart : kErrFailed,
                      code < 0 ? QStringLiteral("見積連携のデータ提供プログラムを起動できません。") + startError
                               : QStringLiteral("見積連携のデータ提供プログラムが終了コード %1 で終了しました。").arg(code));
    bool ok = false;
    ProviderAnswer a;
    a.document = readAll(resultFile, &ok);
    if (!ok)
        return failed(kErrFailed, QStringLiteral("見積連携のデータ提供プログラムがデータを返しませんでした。"));
    bool parametersOk = false;
    a.parameters = readParameters(readAll(parameterFile, &parametersOk));
    if (!parametersOk)
        a.parameters = parameters;
    a.outcome = ProviderAnswer::Outcome::Delivered;
    return a;
}

} // namespace platform
