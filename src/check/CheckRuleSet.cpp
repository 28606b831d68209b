/*
 * Loads the album's template and stores its "Check" element in the check state for the later
 * template rules.
 */
#include "check/CheckRuleSet.h"

#include "album/Album.h"
#include "album/AlbumTemplate.h"
#include "check/DataCheck.h"
#include "common/FileFunctions.h"
#include "common/MessageSeam.h"

#include <QDir>

bool StandInCheckRules::GetTemplatesCheckNode(DataCheck& check)
{
    CheckState& state = check.state();
    // Reset first, so a missing album or a failed load leaves the node null rather than the
    // previous template's.
    state.TemplateCheckNode = XmlNode();
    const Album* album = check.album();
    // No album is no error: preparation goes on without template rules.
    if (!album)
        return true;
    const QString path = NativePath(AlbumTemplate::ResolvePath(album->TemplateFolder() + album->TemplateName()));
    const XmlDocument doc = XmlDocument::load(path);
    // A template that does not load stops preparation after naming its path.
    if (!doc) {
        MsgBox(QDir::toNativeSeparators(path) + QStringLiteral("が開けません"), MB::OKOnly | MB::Critical,
               QStringLiteral("GetTemplatesCheckNode"));
        return false;
    }
    state.TemplateCheckNode = doc.documentElement().firstChildElement(QStringLiteral("Check"));
    return true;
}
