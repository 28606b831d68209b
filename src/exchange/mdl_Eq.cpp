#include "exchange/mdl_Eq.h"

#include "common/AppState.h"
#include "common/Clock.h"
#include "common/Cp932Losses.h"
#include "common/MessageSeam.h"
#include "common/RunningWork.h"
#include "common/StringFunctions.h"
#include "platform/EstimationProvider.h"
#include "platform/Paths.h"
#include "platform/TextCodec.h"
#include "platform/UserFile.h"

#include <QFileInfo>
#include <QStorageInfo>

namespace {

const QString kDatabasePath = QStringLiteral("データベースパス");
const QString kWorkNo = QStringLiteral("工事No");
const QString kCreated = QStringLiteral("作成日");
const QString kEstimateNo = QStringLiteral("積算No");
const QString kOutputTarget = QStringLiteral("出力先");
const QString kSelectionId = QStringLiteral("選択ID");
const QString kXmlType = QStringLiteral("XMLタイプ");
const QString kEq = QStringLiteral("=");

constexpr int kErrTypeMismatch = 13;

// A value the provider returned that cannot be taken.
struct ConversionError {
    QString text;
};

QDateTime today()
{
    return QDateTime(Now().date(), QTime(0, 0));
}

// A 32-bit integer the provider left: a number, or a text that reads as one.
qint32 toLong(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::Int)
        return value.toInt();
    bool ok = false;
    const qint32 n = value.toString().trimmed().toInt(&ok);
    if (!ok)
        throw ConversionError{QStringLiteral("型が一致しません。")};
    return n;
}

// A date the provider left: a date, or a text that reads as one.
QDateTime toDate(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QDateTime && value.toDateTime().isValid())
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate && value.toDate().isValid())
        return QDateTime(value.toDate(), QTime(0, 0));
    const QString t = value.toString().trimmed();
    for (const char* format : {"yyyy/M/d H:m:s", "yyyy/M/d H:m", "yyyy/M/d", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(format));
        if (d.isValid())
            return d;
    }
    throw ConversionError{QStringLiteral("型が一致しません。")};
}

// The root of the program folder's volume: the output target the estimation link is offered when its link file
// names none.
QString programVolume()
{
    return QStorageInfo(platform::programFolder()).rootPath();
}

void showFailure(int number, const QString& text)
{
    MsgBox(QString::number(number) + QLatin1Char(':') + text, MB::OKOnly);
}

// Asks the provider of `program` for data of `xmlType` with the values of `info` (the first program is sent the
// estimate number, the second the output target and the selection id); when it delivers, the values it left are
// written to the link file and `root` is the document's root element. False after the message when it failed,
// quietly when it delivered nothing.
bool requestAndKeep(int program, const QString& xmlType, const EqLinkInfo& info, XmlNode& root)
{
    const bool first = program == EqProgram::First;
    platform::ProviderDictionary parameters;
    parameters.set(kDatabasePath, info.databasePath);
    parameters.set(kWorkNo, info.workNo);
    parameters.set(kCreated, info.created);
    if (first) {
        parameters.set(kEstimateNo, info.estimateNo);
    } else {
        parameters.set(kOutputTarget, info.outputTarget);
        parameters.set(kSelectionId, info.selectionId);
    }
    parameters.set(kXmlType, xmlType);

    QByteArray document;
    try {
        const std::shared_ptr<platform::EstimationProvider> provider = platform::estimationProvider(program);
        // The window works while the provider runs; the album stays until it has ended.
        RunningWork work(QStringLiteral("見積連携"));
        if (!provider->DataGet(document, parameters))
            return false;
    } catch (const platform::ProviderError& e) {
        showFailure(e.number, e.text);
        return false;
    }
    XmlParseError error;
    const XmlDocument doc = XmlDocument::parse(document, &error);
    const XmlNode element = doc.documentElement();
    if (!element) {
        showFailure(kErrTypeMismatch, QStringLiteral("見積連携のデータを読み込めません。") + error.reason);
        return false;
    }
    EqLinkInfo kept;
    try {
        kept.databasePath = parameters.value(kDatabasePath).toString();
        kept.workNo = toLong(parameters.value(kWorkNo));
        kept.created = toDate(parameters.value(kCreated));
        if (first) {
            kept.estimateNo = toLong(parameters.value(kEstimateNo));
        } else {
            kept.outputTarget = parameters.value(kOutputTarget).toString();
            kept.selectionId = parameters.value(kSelectionId).toString();
            kept.estimateNo = 0;
        }
    } catch (const ConversionError& e) {
        showFailure(kErrTypeMismatch, e.text);
        return false;
    }
    SetEQInfo(kept, program);
    root = element;
    return true;
}

} // namespace

QString EqLinkFilePath(int program)
{
    return Glob().DataFolder + (program == EqProgram::First ? QStringLiteral("/EQINFO.ini") : QStringLiteral("/ETINFO.ini"));
}

void ReadLinkInfo(EqLinkInfo& info, int program)
{
    const QString file = EqLinkFilePath(program);
    info.databasePath.clear();
    info.workNo = -1;
    info.created = today();
    info.estimateNo = -1;
    if (program != EqProgram::First)
        info.outputTarget = programVolume();
    if (!QFileInfo(file).isFile())
        return;
    const QStringList lines = platform::readLinesCp932(file);
    if (program == EqProgram::First) {
        for (const QString& line : lines) {
            if (line.contains(kDatabasePath))
                info.databasePath = GetField(line, kEq, 2);
            else if (line.contains(kWorkNo))
                info.workNo = -1;
            else if (line.contains(kCreated))
                info.created = today();
            else if (line.contains(kEstimateNo))
                info.estimateNo = -1;
        }
        return;
    }
    try {
        for (const QString& line : lines) {
            if (line.contains(kDatabasePath)) {
                info.databasePath = GetField(line, kEq, 2);
            } else if (line.contains(kCreated)) {
                info.created = today();
            } else if (line.contains(kWorkNo)) {
                info.workNo = toLong(GetField(line, kEq, 2));
            } else if (line.contains(kOutputTarget)) {
                const QString target = GetField(line, kEq, 2);
                if (!target.isEmpty())
                    info.outputTarget = target;
            }
        }
    } catch (const ConversionError&) {
        info = EqLinkInfo();
        info.created = today();
    }
}

void SetEQInfo(const EqLinkInfo& info, int which)
{
    QStringList lines = {kDatabasePath + kEq + info.databasePath, kWorkNo + kEq + QString::number(info.workNo),
                         kCreated + kEq + platform::EstimationDateText(info.created)};
    if (which == EqProgram::First)
        lines << kEstimateNo + kEq + QString::number(info.estimateNo);
    else
        lines << kOutputTarget + kEq + info.outputTarget << kSelectionId + kEq + info.selectionId;
    QString why;
    // The record of the last link, whole: written holding its lock, as every per-user file is.
    if (!platform::ReplaceUserFile(EqLinkFilePath(which), platform::toCp932(platform::joinCrLf(lines)), &why)) {
        MsgBox(QStringLiteral("ファイルに書き込めませんでした。(") + EqLinkFilePath(which) + QStringLiteral(")\r\n")
                   + why,
               MB::OKOnly | MB::Exclamation, QStringLiteral("SetEQInfo"));
        return;
    }
    Cp932Losses losses;
    for (const QString& line : std::as_const(lines))
        losses.note(line.section(kEq, 0, 0), line);
    if (!losses.isEmpty())
        MsgBox(losses.text(EqLinkFilePath(which)), MB::OKOnly | MB::Exclamation, QStringLiteral("SetEQInfo"));
}

bool GetLinkXmlData(const QString& xmlType, XmlNode& root)
{
    EqLinkInfo info;
    ReadLinkInfo(info, EqProgram::First);
    return requestAndKeep(EqProgram::First, xmlType, info, root);
}

bool GetLinkXmlData2(const QString& xmlType, XmlNode& root)
{
    EqLinkInfo info;
    ReadLinkInfo(info, EqProgram::Second);
    info.selectionId.clear();
    if (xmlType == QLatin1String("EQ_Kihon")) {
        info.selectionId = QStringLiteral("-1");
        info.workNo = -1;
    }
    return requestAndKeep(EqProgram::Second, xmlType, info, root);
}

bool IsEstimationLinkInstalled(int program)
{
    return platform::isEstimationProviderInstalled(program);
}
