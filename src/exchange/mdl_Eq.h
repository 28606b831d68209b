#pragma once
// The link to the two outside cost-estimation programs: a request to a program's data provider
// (platform/EstimationProvider.h) for project data as XML of a type ("EQ_kaisou" the folder hierarchy the tree
// makes a master of, "EQ_kihon" and "EQ_Kihon" the works data of the album information window), with the
// parameters of the last request kept per program in a small link file of the per-user data folder - "EQINFO.ini"
// for the first program, "ETINFO.ini" for the second (CP932 lines "name=value", no sections) - so that the next
// request starts where the last one ended.
//
// The request goes to the program's provider (platform/EstimationProvider.h) as an ordered dictionary of typed
// values: texts, 32-bit integers and the date. A request that fails shows the error number, ":" and the reason, and
// answers false; a provider that delivers nothing (the null provider when the estimation program is not installed)
// answers false quietly. Either way the link file stays as it was.
#include "common/XmlDocument.h"
#include "platform/EstimationProvider.h"

#include <QDateTime>
#include <QString>

// What a request hands a provider and what a link file keeps.
struct EqLinkInfo {
    QString databasePath;  // "データベースパス"
    qint32 workNo = -1;    // "工事No"
    QDateTime created;     // "作成日"
    qint32 estimateNo = -1; // "積算No" (first program)
    QString outputTarget;  // "出力先" (second program)
    QString selectionId;   // "選択ID" (second program)
};

// The programs.
namespace EqProgram {
constexpr int First = platform::EstimationProgram::First;
constexpr int Second = platform::EstimationProgram::Second;
} // namespace EqProgram

// The link file of a program: "EQINFO.ini" or "ETINFO.ini" in the data folder (Glob().DataFolder).
QString EqLinkFilePath(int program);

// ReadLinkInfo: the link file of `program` into `info`. The first program's file gives only the database path; its
// work and estimate numbers are always -1 and the date today's. The second's gives the path, the work number and the
// output target (default: the root of the program folder's volume); the date is today's, and the selection id keeps
// the caller's value. A second file that cannot be read as it should (a work number that is no number) gives the
// empty path, output target and selection id, -1 and today. A missing file gives the defaults.
void ReadLinkInfo(EqLinkInfo& info, int program);

// SetEQInfo: rewrites the link file of `which` whole with `info`; a file that cannot be written gets the warning
// titled "SetEQInfo". Dates are written "yyyy/MM/dd", with " hh:mm:ss" when they carry a time of day.
void SetEQInfo(const EqLinkInfo& info, int which);

// GetLinkXmlData: asks the first program's provider for data of `xmlType`; true with `root` the returned document's
// root element, after the values the provider left were written to the link file.
bool GetLinkXmlData(const QString& xmlType, XmlNode& root);
// GetLinkXmlData2: the same with the second program; "EQ_Kihon" always sends the selection id "-1" and work number -1.
bool GetLinkXmlData2(const QString& xmlType, XmlNode& root);

// Whether the provider of `program` is installed (a command that needs it is offered only then).
bool IsEstimationLinkInstalled(int program);
