#pragma once
// The data providers of the two outside cost-estimation programs. Each estimation program installs a provider that
// shows the program's own choice of a project and returns the project's data as an XML document. On this platform a
// provider is an outside program in the program folder, asked through a private exchange folder: it is started
// with two arguments, the parameter file (UTF-8 lines "name=value", in the order given; the provider may rewrite
// it with the values it leaves) and the result file it writes the XML document to. Its exit code answers: 0 the
// data was delivered, 1 nothing was delivered (the user cancelled); anything else is a failure.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>

namespace platform {

// The program names of the providers of the first and the second estimation program.
inline const QString kEstimationProviderFirst = QStringLiteral("EQProvider");
inline const QString kEstimationProviderSecond = QStringLiteral("ETProvider");

// Named texts handed to a provider, in order.
using ProviderParameters = QList<QPair<QString, QString>>;

// What a provider answered.
struct ProviderAnswer {
    enum class Outcome { Delivered, NotDelivered, Failed };
    Outcome outcome = Outcome::Failed;
    QByteArray document;           // Delivered: the bytes of the returned XML document
    ProviderParameters parameters; // Delivered: the parameters as the provider left them
    int errorNumber = 0;           // Failed: the number and the reason
    QString errorText;
};

// Whether the provider `name` is installed (its program file exists in the program folder).
bool isProviderInstalled(const QString& name);

// Asks the provider `name` for data with `parameters` and waits for its answer, calling `onPoll` between polls
// (the caller keeps its windows alive there). Line breaks inside values are sent as blanks. Failed when the provider
// is not installed or cannot be started, ends in another way than 0 or 1, or delivers no document.
ProviderAnswer requestProviderData(const QString& name, const ProviderParameters& parameters,
                                   const std::function<void()>& onPoll = {});

} // namespace platform
