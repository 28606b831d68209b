#pragma once
// The rules a data check applies beyond the attribute and character checks of DataCheck: the template's "Check"
// rules, the index-data check and the three tests of the photo file that the check window offers. DataCheck calls
// them at the places of its run; each reports its findings through the check's results. CheckRules is the one the
// program uses; tests put their own in its place to watch the run.
#include <QString>

class DataCheck;
class Property;

class CheckRuleSet {
public:
    virtual ~CheckRuleSet() = default;

    // A run begins: files read for the last run are read again.
    virtual void StartRun(DataCheck& check) = 0;
    // GetTemplatesCheckNode, a step of the preparation: sets the check state's TemplateCheckNode from the album's
    // template. False (after its message) stops the preparation.
    virtual bool GetTemplatesCheckNode(DataCheck& check) = 0;
    // CheckIndexData: the index-data check of one run, before the photo checks, when the standard names a works
    // standard. False makes the run end as interrupted. It tests check.stopRequested() between the top-level
    // elements of the index data.
    virtual bool CheckIndexData(DataCheck& check) = 0;
    // CheckExtraXML: the template's rules on one attribute, the last step of CheckProperty. False aborts the photo
    // loop (the run ends as interrupted).
    virtual bool CheckExtraXML(DataCheck& check, int checkType, Property& property, const QString& photoFileName,
                               const QString& photoTitle) = 0;

    // Whether the authenticity test can run (the window offers its option only then).
    virtual bool providesAuthenticityTest() const = 0;
    // CheckPixel, CheckExif, CheckJACICCheck: the window's options, run for the photo of `photoFileName` when
    // ticked.
    virtual void CheckPixel(DataCheck& check, int checkType, const QString& photoFileName,
                            const QString& photoTitle) = 0;
    virtual void CheckExif(DataCheck& check, int checkType, const QString& photoFileName,
                           const QString& photoTitle) = 0;
    virtual void CheckJACICCheck(DataCheck& check, int checkType, const QString& photoFileName,
                                 const QString& photoTitle) = 0;
};
