#pragma once
// A stand-in for the data provider of an estimation program: a shell script put in the program folder under the
// provider's name. It records the parameter file it was handed, answers with a fixture document and, when given,
// fixture parameters (UTF-8 lines "name=value"), and ends with the exit code asked for.
#include "platform/EstimationProvider.h"
#include "platform/OutsidePrograms.h"

#include "TestSupport.h"

#include <QFile>
#include <QString>

namespace standin {

struct Provider {
    QString recordFile; // the parameters the provider was handed (UTF-8)

    // The parameters last handed to the provider, as lines.
    QStringList sent() const
    {
        return QString::fromUtf8(testsupport::readFile(recordFile)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

// Installs the stand-in `name` in the program folder (platform::programFolder(), which the test has set): it answers
// `document` (nothing when empty), leaves `parameters` (nothing changed when empty) and ends with `exitCode`.
// `workFolder` holds its fixtures.
inline Provider installProvider(const QString& name, const QString& workFolder, int exitCode,
                                const QByteArray& document, const QByteArray& parameters = QByteArray())
{
    Provider p;
    p.recordFile = workFolder + QLatin1Char('/') + name + QStringLiteral("-sent.txt");
    const QString documentFile = workFolder + QLatin1Char('/') + name + QStringLiteral("-document.xml");
    const QString parameterFile = workFolder + QLatin1Char('/') + name + QStringLiteral("-parameters.txt");
    QFile::remove(documentFile);
    QFile::remove(parameterFile);
    QFile::remove(p.recordFile);
    if (!document.isEmpty())
        testsupport::writeFile(documentFile, document);
    if (!parameters.isEmpty())
        testsupport::writeFile(parameterFile, parameters);
    const QString script = QStringLiteral("#!/bin/sh\n"
                                          "cp \"$1\" '%1'\n"
                                          "[ -f '%2' ] && cp '%2' \"$2\"\n"
                                          "[ -f '%3' ] && cp '%3' \"$1\"\n"
                                          "exit %4\n")
                               .arg(p.recordFile, documentFile, parameterFile)
                               .arg(exitCode);
    const QString program = platform::outsideProgramPath(name);
    testsupport::writeFile(program, script.toUtf8());
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return p;
}

} // namespace standin
