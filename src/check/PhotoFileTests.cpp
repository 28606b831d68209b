/*
 * Tests a photo's file: the pixel count, the Exif shooting date and the outside authenticity
 * component for the check window, and width-height and file-size tests that return a bool for the
 * rules. The window checks take the photo's path from DataCheck::PhotoFilePath and write findings
 * through results().PutError2 under the check-type number. They pass over a missing file. Problems
 * with the file itself (an unreadable image, a failed component) are shown in a message box
 * through showFileError instead of being recorded as findings.
 */
#include "check/PhotoFileTests.h"

#include "check/CheckRuleSupport.h"
#include "check/DataCheck.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"
#include "common/Rounding.h"
#include "common/StringFunctions.h"
#include "platform/PhotoAuthenticity.h"

#include <QFileInfo>

#include <cmath>
#include <optional>

namespace {

const QString kPixelItem = QStringLiteral("画素数");

// Shows an error of a photo-file test: its description, a line break and the photo's path.
void showFileError(const QString& description, const QString& path, const QString& title)
{
    MsgBox(description + QStringLiteral("\r\n") + path, MB::OKOnly | MB::Exclamation, title);
}

QString describe(const std::exception& e)
{
    // An AppError gives its own description; any other exception gives what() read as UTF-8.
    if (const auto* app = dynamic_cast<const AppError*>(&e))
        return app->description();
    return QString::fromUtf8(e.what());
}

// A bound of the window in units of 10,000 pixels: "" and "0" are none (0); nothing for a text that is no number.
std::optional<double> pixelBound(const QString& text)
{
    // " 500 " gives 500, "" and "0" give 0, and "abc" gives no value, which CheckPixel reports as
    // unset bounds.
    const QString t = text.trimmed();
    if (t.isEmpty() || t == u"0")
        return 0.0;
    return NumericValue(t);
}

} // namespace

QString ShotDateFinding(const QString& path)
{
    QString shot;
    QString file;
    const int result = CompareShotDate(path, shot, file, ImageFileOf::Album);
    // 2 means the dates differ, with shot and file filled in for the message; 3 means no shooting
    // date could be read; any other result is no finding.
    if (result == 2)
        return QStringLiteral("[写真の撮影日]と、管理項目「撮影年月日」が違います。\r(") + shot + QStringLiteral(") (")
            + file + QLatin1Char(')');
    if (result == 3)
        return QStringLiteral("[写真の撮影日]が取得できません。Exif情報がある写真ファイルか確認して下さい。");
    return QString();
}

bool CheckPixelSize(const QString& path, const QString& bounds)
{
    try {
        double b[4];
        // The four bounds are read before the file, so a bound that is no number is shown even for
        // a missing file. For "640;4000;480;3000", a 4000 × 3000 image is within.
        for (int i = 0; i < 4; ++i)
            b[i] = checkrules::RequireNumber(GetField(bounds, QStringLiteral(";"), i + 1));
        const ImageFileInfo info = ReadImageFileInfo(path, ImageFileOf::Album);
        if (!info.ok)
            throw AppError(53, QStringLiteral("ファイルが見つかりません。"));
        return !(info.width < b[0] || info.width > b[1] || info.height < b[2] || info.height > b[3]);
    } catch (const std::exception& e) {
        showFileError(describe(e), path, QStringLiteral("CheckPixelSize"));
        return true;
    }
}

bool CheckFileSize(const QString& path, qint64 limitKB)
{
    const QFileInfo info(NativePath(path));
    if (!info.isFile()) {
        showFileError(QStringLiteral("ファイルが見つかりません。"), path, QStringLiteral("CheckFileSize"));
        return true;
    }
    // A negative limit fails every existing file.
    if (limitKB < 0)
        return false;
    // size <= limit * 1024, without multiplying: the whole kilobytes the file begins must not exceed the limit.
    const qint64 size = info.size();
    // The size is rounded up to whole kilobytes: 1025 bytes is 1 + 1 = 2, so a limit of 1 fails,
    // and an empty file passes even a limit of 0. Dividing avoids overflow of limitKB * 1024.
    return (size / 1024 + (size % 1024 != 0 ? 1 : 0)) <= limitKB;
}

void CheckPixel(DataCheck& check, int checkType, const QString& photoFileName, const QString& photoTitle)
{
    const CheckOptions& options = check.options();
    const QString type = QString::number(checkType);
    const auto finding = [&](const QString& message) {
        check.results().PutError2(type, photoFileName, photoTitle, kPixelItem, message);
    };
    const QString noBounds = QStringLiteral("画素数チェックの範囲が正しく設定できていません。[チェック機能設定画面] "
                                            "を開いて設定を見直して再度チェックをしてください。");
    // The bounds are checked before the file exists, so unreadable bounds are reported for every
    // photo.
    const std::optional<double> lower = pixelBound(options.pixelLower);
    const std::optional<double> upper = pixelBound(options.pixelUpper);
    if (!lower || !upper) {
        finding(noBounds);
        return;
    }
    const QString path = check.PhotoFilePath(photoFileName);
    // A lower bound of -1 ends the test without a finding.
    if (!FileExists(path) || *lower == -1)
        return;
    if (*lower == 0 && *upper == 0) {
        finding(noBounds);
        return;
    }
    const ImageFileInfo info = ReadImageFileInfo(path, ImageFileOf::Album);
    if (!info.ok) {
        showFileError(QStringLiteral("画像ファイルを読み込めません。"), path, QStringLiteral("CheckPixel"));
        return;
    }
    // The count is in double so that width times height cannot overflow an int. 1600 × 1200 gives
    // 1,920,000, which passes the bounds 100 and 300 (1,000,000 and 3,000,000).
    const double count = double(info.width) * double(info.height);
    const QString rounded = QString::number(PixelCountTenThousands(info.width, info.height));
    const QString lowerText = options.pixelLower.trimmed();
    const QString upperText = options.pixelUpper.trimmed();
    const QString head = QStringLiteral("写真ファイルの画素数が設定画素");
    // A 0 bound means that side is open. With both bounds set, the comparison excludes them, so a
    // count equal to a bound is a finding, unlike the one-sided cases.
    if (*upper == 0) {
        if (count < *lower * 10000)
            finding(head + lowerText + QStringLiteral("万画素以下になっています(約") + rounded
                    + QStringLiteral("万画素)"));
    } else if (*lower == 0) {
        if (count > *upper * 10000)
            finding(head + upperText + QStringLiteral("万画素以上になっています(約") + rounded
                    + QStringLiteral("万画素)"));
    } else if (!(*lower * 10000 < count && count < *upper * 10000)) {
        finding(head + lowerText + QStringLiteral("～") + upperText + QStringLiteral("万画素の範囲外です。(約")
                + rounded + QStringLiteral("万画素)"));
    }
}

void CheckExif(DataCheck& check, int checkType, const QString& photoFileName, const QString& photoTitle)
{
    const QString path = check.PhotoFilePath(photoFileName);
    // ShotDateFinding needs an existing file, so a missing photo is passed over here.
    if (!FileExists(path))
        return;
    const QString message = ShotDateFinding(path);
    if (!message.isEmpty())
        check.results().PutError2(QString::number(checkType), photoFileName, photoTitle, QStringLiteral("Exifチェック"),
                                  message);
}

void CheckJACICCheck(DataCheck& check, int checkType, const QString& photoFileName, const QString& photoTitle)
{
    const QString path = check.PhotoFilePath(photoFileName);
    if (!FileExists(path))
        return;
    try {
        // One instance of the component per photo.
        const std::unique_ptr<platform::PhotoAuthenticity> component = platform::createPhotoAuthenticity();
        if (!component)
            throw AppError(429, QStringLiteral("信憑性チェックのコンポーネントを作成できません。"));
        // Only the part of the answer before the first ":" is the code. "0", "-1" and "-2" each
        // have a message, and any other code gives no finding.
        const QString code = component->Check(NativePath(path)).section(QLatin1Char(':'), 0, 0).trimmed();
        QString message;
        if (code == u"0")
            message = QStringLiteral("[信憑性チェック] 画像、撮影日時 が正しくありません。");
        else if (code == u"-1")
            message = QStringLiteral("[信憑性チェック] 画像 が正しくありません。");
        else if (code == u"-2")
            message = QStringLiteral("[信憑性チェック] 撮影日時 が正しくありません。");
        if (!message.isEmpty())
            check.results().PutError2(QString::number(checkType), photoFileName, photoTitle,
                                      QStringLiteral("信憑性チェック"), message);
    } catch (const std::exception& e) {
        showFileError(describe(e), path, QStringLiteral("CheckJACICCheck"));
    }
}
