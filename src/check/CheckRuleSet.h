#pragma once
// The rules a data check applies beyond the attribute and character checks of DataCheck: the template's "Check"
// rules, the index-data check and the three tests of the photo file that the check window offers. DataCheck calls
// them at the places of its run; each reports its findings through the check's results. StandInCheckRules answers
// until the rule engines exist: it finds nothing, offers no photo-file test, and keeps the template's "Check"
// element when the template has one.
#include <QString>

class DataCheck;
class Property;

class CheckRuleSet {
public:
    virtual ~CheckRuleSet() = default;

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

    // Whether the three photo-file tests below exist (the window offers its options only then).
    virtual bool providesPhotoFileTests() const = 0;
    // CheckPixel, CheckExif, CheckJACICCheck: the window's options, run for the current photo
    // (check.CurrentPhotoPath()) when ticked.
    virtual void CheckPixel(DataCheck& check, int checkType, const QString& photoFileName,
                            const QString& photoTitle) = 0;
    virtual void CheckExif(DataCheck& check, int checkType, const QString& photoFileName,
                           const QString& photoTitle) = 0;
    virtual void CheckJACICCheck(DataCheck& check, int checkType, const QString& photoFileName,
                                 const QString& photoTitle) = 0;
};

class StandInCheckRules : public CheckRuleSet {
public:
    // Keeps the template's "Check" element (none when the template has none). A template that cannot be read
    // shows its path followed by "が開けません" (title "GetTemplatesCheckNode") and gives false.
    bool GetTemplatesCheckNode(DataCheck& check) override;
    bool CheckIndexData(DataCheck&) override { return true; }
    bool CheckExtraXML(DataCheck&, int, Property&, const QString&, const QString&) override { return true; }
    bool providesPhotoFileTests() const override { return false; }
    void CheckPixel(DataCheck&, int, const QString&, const QString&) override {}
    void CheckExif(DataCheck&, int, const QString&, const QString&) override {}
    void CheckJACICCheck(DataCheck&, int, const QString&, const QString&) override {}
};
