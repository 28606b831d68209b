#pragma once
// The rules of the delivery data check: the template's rules and the photo-file tests, and the index-data check
// with its rule file, works definition and code lists. The installation files they read are read once per run.
#include "check/CheckFiles.h"
#include "check/CheckRuleSet.h"

class CheckRules : public CheckRuleSet {
public:
    void StartRun(DataCheck& check) override;
    bool GetTemplatesCheckNode(DataCheck& check) override;
    bool CheckIndexData(DataCheck& check) override;
    bool CheckExtraXML(DataCheck& check, int checkType, Property& property, const QString& photoFileName,
                       const QString& photoTitle) override;
    bool providesAuthenticityTest() const override;
    void CheckPixel(DataCheck& check, int checkType, const QString& photoFileName, const QString& photoTitle) override;
    void CheckExif(DataCheck& check, int checkType, const QString& photoFileName, const QString& photoTitle) override;
    void CheckJACICCheck(DataCheck& check, int checkType, const QString& photoFileName,
                         const QString& photoTitle) override;

private:
    // The files of the check's program folder.
    CheckFiles& files(const DataCheck& check);

    CheckFiles m_files;
    QString m_programFolder;
};
