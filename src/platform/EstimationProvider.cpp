/*
 * Chooses and runs the data providers of the two estimation programs. A process-wide pair of slots
 * holds installed providers: slot 0 for First, slot 1 for any other number. Without one, a
 * ProgramEstimationProvider is built when the provider program's file exists at
 * outsideProgramPath; otherwise the null provider is used. ProgramEstimationProvider writes the
 * request as UTF-8 name=value lines into a temporary exchange folder and runs the program on the
 * parameter and result files while events are processed. It then maps the exit code, reads the XML
 * result and merges back what the program left in the parameter file.
 */
#include "platform/EstimationProvider.h"

#include "platform/OutsideFile.h"
#include "platform/OutsidePrograms.h"
#include "platform/Process.h"
#include "platform/TextCodec.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <array>

namespace platform {

namespace {

constexpr int kPollMsecs = 50;
// kErrCannotStart is thrown when the program file is missing or the process could not be started
// (negative code). kErrFailed is thrown for every other failure.
constexpr int kErrCannotStart = 429;
constexpr int kErrFailed = 5;

std::array<std::shared_ptr<EstimationProvider>, 2>& installed()
{
    static std::array<std::shared_ptr<EstimationProvider>, 2> providers;
    return providers;
}

QString programName(int program)
{
    // Any number other than First gets the second program's name.
    return program == EstimationProgram::First ? kEstimationProviderFirst : kEstimationProviderSecond;
}

bool programInstalled(int program)
{
    return QFileInfo(outsideProgramPath(programName(program))).isFile();
}

QString valueText(const QVariant& value)
{
    // Dates use the link's date form, and every other type goes through toString. CR and LF each
    // become a blank so that a value cannot start a new name=value line: "a\r\nb" is sent as "a
    // b".
    if (value.metaType().id() == QMetaType::QDateTime)
        return EstimationDateText(value.toDateTime());
    QString v = value.toString();
    v.replace(QLatin1Char('\r'), QLatin1Char(' '));
    v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return v;
}

QByteArray parameterText(const ProviderDictionary& parameters)
{
    QByteArray out;
    for (const auto& [name, value] : parameters.items())
        out += name.toUtf8() + '=' + valueText(value).toUtf8() + '\n';
    return out;
}

// The values the provider program left, as texts, over those sent.
void readParameters(const QByteArray& bytes, ProviderDictionary& parameters)
{
    // A trailing '\r' is stripped so CRLF files read alike. Lines with no '=' or a leading '=' (eq
    // <= 0) are skipped. The value is everything after the first '=', so "x=a=b" sets x to "a=b".
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype eq = line.indexOf('=');
        if (eq <= 0)
            continue;
        // Values come back as QString, replacing whatever type was sent. Names the program added
        // are appended at the end.
        parameters.set(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
}

} // namespace

void ProviderDictionary::set(const QString& name, const QVariant& value)
{
    // Linear search. Because set replaces a value in place, each name appears at most once.
    for (auto& item : m_items) {
        if (item.first == name) {
            item.second = value;
            return;
        }
    }
    m_items.append({name, value});
}

QVariant ProviderDictionary::value(const QString& name) const
{
    for (const auto& [n, v] : m_items) {
        if (n == name)
            return v;
    }
    return QVariant();
}

bool ProviderDictionary::contains(const QString& name) const
{
    for (const auto& item : m_items) {
        if (item.first == name)
            return true;
    }
    return false;
}

QString EstimationDateText(const QDateTime& value)
{
    if (!value.isValid())
        return QString();
    // Only exactly 00:00:00.000 counts as no time of day, so a value at midnight loses its time.
    // 00:00:00.500 still gets the full form.
    if (value.time() == QTime(0, 0))
        return value.toString(QStringLiteral("yyyy/MM/dd"));
    return value.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
}

EstimationProvider::~EstimationProvider() = default;

bool NullEstimationProvider::DataGet(QByteArray& document, ProviderDictionary& parameters)
{
    Q_UNUSED(document);
    Q_UNUSED(parameters);
    return false;
}

bool ProgramEstimationProvider::DataGet(QByteArray& document, ProviderDictionary& parameters)
{
    const QString program = outsideProgramPath(m_name);
    // The file is checked again here, because the provider may have been built before the program
    // was removed. Nothing is written if it is missing.
    if (!QFileInfo(program).isFile())
        throw ProviderError{kErrCannotStart, QStringLiteral("見積連携のデータ提供プログラムがありません。(")
                                                 + QFileInfo(program).fileName() + QLatin1Char(')')};
    // QTemporaryDir removes the folder and both files when it goes out of scope, including when a
    // ProviderError leaves the function.
    QTemporaryDir exchange;
    if (!exchange.isValid())
        throw ProviderError{kErrFailed, QStringLiteral("見積連携の作業フォルダを作成できません。")};
    const QString parameterFile = exchange.filePath(QStringLiteral("parameters.txt"));
    const QString resultFile = exchange.filePath(QStringLiteral("result.xml"));
    QString why;
    if (!writeFileAtomic(parameterFile, parameterText(parameters), &why))
        throw ProviderError{kErrFailed,
                            QStringLiteral("見積連携の作業ファイルを書き込めません。") + QStringLiteral("\r\n") + why};
    QString startError;
    // The callback processes pending events on each wait. A negative code means the process could
    // not be started; startError is then appended to the message.
    const int code = runAndWait(program, {parameterFile, resultFile}, kPollMsecs,
                                [] {
                                    QCoreApplication::processEvents();
                                    return true;
                                },
                                &startError);
    // Exit code 1 returns before anything is read, leaving `document` and `parameters` as the
    // caller had them.
    if (code == 1)
        return false;
    if (code != 0)
        throw ProviderError{code < 0 ? kErrCannotStart : kErrFailed,
                            code < 0 ? QStringLiteral("見積連携のデータ提供プログラムを起動できません。") + startError
                                     : QStringLiteral("見積連携のデータ提供プログラムが終了コード %1 で終了しました。").arg(code)};
    // Exit code 0 without a readable result file is still an error.
    const std::optional<QByteArray> result = readOutsideFile(resultFile);
    if (!result)
        throw ProviderError{kErrFailed, QStringLiteral("見積連携のデータ提供プログラムがデータを返しませんでした。")};
    // An unreadable parameter file leaves the values as sent rather than failing the call.
    if (const std::optional<QByteArray> left = readOutsideFile(parameterFile))
        readParameters(*left, parameters);
    // `document` is assigned only after every check that can throw, so a failed request never
    // changes it.
    document = *result;
    return true;
}

std::shared_ptr<EstimationProvider> estimationProvider(int program)
{
    const int index = program == EstimationProgram::First ? 0 : 1;
    if (installed()[index])
        return installed()[index];
    // A new provider object is made on each call; nothing is cached here.
    if (programInstalled(program))
        return std::make_shared<ProgramEstimationProvider>(programName(program));
    return std::make_shared<NullEstimationProvider>();
}

bool isEstimationProviderInstalled(int program)
{
    const int index = program == EstimationProgram::First ? 0 : 1;
    if (installed()[index])
        return !std::dynamic_pointer_cast<NullEstimationProvider>(installed()[index]);
    return programInstalled(program);
}

void setEstimationProvider(int program, std::shared_ptr<EstimationProvider> provider)
{
    installed()[program == EstimationProgram::First ? 0 : 1] = std::move(provider);
}

} // namespace platform
