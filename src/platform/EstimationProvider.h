#pragma once
// The data providers of the two outside cost-estimation programs. Each estimation program installs a provider that
// shows the program's own choice of a project and returns the project's data as an XML document. One interface
// serves both programs; which provider answers for a program is decided here:
// - one installed in the process (setEstimationProvider; the tests install fakes there);
// - else the provider program of the estimation program when it lies in the program folder (ProgramEstimationProvider);
// - else the null provider, which delivers nothing and says nothing: the estimation programs do not exist for this
//   platform, so a missing provider is no fault.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

#include <memory>

namespace platform {

// The programs.
namespace EstimationProgram {
constexpr int First = 0;
constexpr int Second = 1;
} // namespace EstimationProgram

// The program names of the provider programs of the first and the second estimation program.
inline const QString kEstimationProviderFirst = QStringLiteral("EQProvider");
inline const QString kEstimationProviderSecond = QStringLiteral("ETProvider");

// The request: named values in the order they were put in. A value is a text (QString), a 32-bit integer (qint32)
// or a date (QDateTime). A provider may change the values; what it leaves is read back by name.
class ProviderDictionary {
public:
    // Sets `name` to `value`: a name already there keeps its place, a new one goes last.
    void set(const QString& name, const QVariant& value);
    // The value of `name`; invalid when the dictionary has no such name.
    QVariant value(const QString& name) const;
    bool contains(const QString& name) const;
    const QList<QPair<QString, QVariant>>& items() const { return m_items; }

private:
    QList<QPair<QString, QVariant>> m_items;
};

// A request that failed (the provider cannot be started, its call failed): the error number and its description.
struct ProviderError {
    int number = 0;
    QString text;
};

// The date form of the estimation link: "yyyy/MM/dd", with " hh:mm:ss" when the value carries a time of day;
// "" for an invalid date.
QString EstimationDateText(const QDateTime& value);

class EstimationProvider {
public:
    virtual ~EstimationProvider();
    // Shows the program's choice and answers true with `document` set to the XML text of the chosen data, the values
    // it leaves in `parameters`; false when nothing was delivered (the user cancelled). Throws ProviderError when the
    // request failed.
    virtual bool DataGet(QByteArray& document, ProviderDictionary& parameters) = 0;
};

// Delivers nothing, says nothing, changes nothing.
class NullEstimationProvider : public EstimationProvider {
public:
    bool DataGet(QByteArray& document, ProviderDictionary& parameters) override;
};

// A provider program in the program folder, asked through a private exchange folder: it is started with two
// arguments, the parameter file (UTF-8 lines "name=value", in the order given, dates in the link's date form; the
// provider may rewrite it with the values it leaves, which come back as texts) and the result file it writes the XML
// document to. Its exit code answers: 0 the data was delivered, 1 nothing was delivered; anything else, a program
// that cannot be started or no document is a ProviderError. Line breaks inside values are sent as blanks. The
// caller's events are processed while it waits.
class ProgramEstimationProvider : public EstimationProvider {
public:
    explicit ProgramEstimationProvider(QString programName) : m_name(std::move(programName)) {}
    bool DataGet(QByteArray& document, ProviderDictionary& parameters) override;

private:
    QString m_name;
};

// The provider that answers for `program` (EstimationProgram::First or Second), as described above.
std::shared_ptr<EstimationProvider> estimationProvider(int program);
// Whether a provider other than the null provider answers for `program` (a command that needs it is offered only then).
bool isEstimationProviderInstalled(int program);
// Installs `provider` for `program` in this process; nullptr goes back to the program folder's provider program.
void setEstimationProvider(int program, std::shared_ptr<EstimationProvider> provider);

} // namespace platform
