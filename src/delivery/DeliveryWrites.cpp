#include "delivery/DeliveryWrites.h"

#include "common/FileFunctions.h"
#include "delivery/DeliveryWriterSupport.h"

#include <QFile>

#include <cerrno>
#include <cstring>

namespace delivery {

namespace {

DeliveryFault& installedFault()
{
    static DeliveryFault fault;
    return fault;
}

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

QString WriteFailureReason(bool deviceFull, const QString& systemText)
{
    if (deviceFull)
        return kMediumFullText;
    const QString text = QStringLiteral("ファイルを保存できません。");
    return systemText.isEmpty() ? text : text + QLatin1Char('(') + systemText + QLatin1Char(')');
}

QString WriteFailureReason(int error)
{
    return WriteFailureReason(error == ENOSPC || error == EDQUOT, systemText(error));
}

DeliveryWriteError::DeliveryWriteError(const QString& file, const QString& reason)
    : AppError(kErrPathAccess, file + QStringLiteral(" : ") + reason), m_file(file), m_reason(reason)
{
}

void WriteDeliveryFile(const QString& target, const std::function<bool(QFile& newFile)>& write)
{
    if (const int error = DeliveryFaultFor(target, DeliveryAccess::Write))
        throw DeliveryWriteError(target, WriteFailureReason(error));
    FileWriteFailure failure;
    if (!ReplaceFileWith(target, write, &failure))
        throw DeliveryWriteError(target, WriteFailureReason(failure.deviceFull, failure.text));
}

void WriteDeliveryFile(const QString& target, const QByteArray& bytes)
{
    WriteDeliveryFile(target, [&bytes](QFile& file) { return file.write(bytes) == bytes.size(); });
}

void CopyDeliveryFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw AppError(kErrFileNotFound, source + QStringLiteral(" : ") + kSourceNotFoundText);
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        throw AppError(kErrFileNotFound, source + QStringLiteral(" : ") + ReadFailureReason(EIO));
    WriteDeliveryFile(target, bytes);
}

void setDeliveryFault(DeliveryFault fault)
{
    installedFault() = std::move(fault);
    ReadFault reads;
    if (const DeliveryFault& installed = installedFault())
        reads = [installed](const QString& path) { return installed(path, DeliveryAccess::Read); };
    setReadFault(std::move(reads));
}

int DeliveryFaultFor(const QString& path, DeliveryAccess access)
{
    const DeliveryFault& fault = installedFault();
    return fault ? fault(path, access) : 0;
}

} // namespace delivery
