#include "album/RecMail.h"

#include "album/Album.h"
#include "common/AppState.h"

QString RecMail::MailStore()
{
    return Glob().DataFolder + QStringLiteral("/Maildata/");
}

QString RecMail::PhotoDir() const
{
    return MailStore() + m_key + QLatin1Char('/');
}
