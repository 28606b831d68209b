/*
 * Fulfils CheckRuleSet by forwarding each step to the free rule functions, handing the index and
 * template rules a CheckFiles cache. files() keys that cache to the program folder, building a new
 * one when the folder changes, and StartRun empties it so each run reads the installation files
 * afresh. The template node and the photo-file tests need no cache and pass straight through.
 */
#include "check/CheckRules.h"

#include "check/DataCheck.h"
#include "check/IndexCheck.h"
#include "check/PhotoFileTests.h"
#include "check/TemplateRules.h"
#include "platform/PhotoAuthenticity.h"

CheckFiles& CheckRules::files(const DataCheck& check)
{
    // A new program folder replaces the cache with one for that folder; the same folder keeps the
    // files already read.
    if (m_programFolder != check.environment().programFolder) {
        m_programFolder = check.environment().programFolder;
        m_files = CheckFiles(m_programFolder);
    }
    return m_files;
}

void CheckRules::StartRun(DataCheck& check)
{
    // Emptied at the start of every run, so the files loaded by the last run are read again.
    files(check).clear();
}

bool CheckRules::GetTemplatesCheckNode(DataCheck& check)
{
    return ::GetTemplatesCheckNode(check);
}

bool CheckRules::CheckIndexData(DataCheck& check)
{
    return ::CheckIndexData(check, files(check));
}

bool CheckRules::CheckExtraXML(DataCheck& check, int checkType, Property& property, const QString& photoFileName,
                               const QString& photoTitle)
{
    return ::CheckExtraXML(check, files(check), checkType, property, photoFileName, photoTitle);
}

bool CheckRules::providesAuthenticityTest() const
{
    // The option is offered only where the platform provides the authenticity test.
    return platform::photoAuthenticityAvailable();
}

void CheckRules::CheckPixel(DataCheck& check, int checkType, const QString& photoFileName, const QString& photoTitle)
{
    ::CheckPixel(check, checkType, photoFileName, photoTitle);
}

void CheckRules::CheckExif(DataCheck& check, int checkType, const QString& photoFileName, const QString& photoTitle)
{
    ::CheckExif(check, checkType, photoFileName, photoTitle);
}

void CheckRules::CheckJACICCheck(DataCheck& check, int checkType, const QString& photoFileName,
                                 const QString& photoTitle)
{
    ::CheckJACICCheck(check, checkType, photoFileName, photoTitle);
}
