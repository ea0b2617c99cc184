/*
 * Builds the site's links from the one name in host(), which address(), page() and productPage()
 * share; the mail address spells out its domain itself.
 */
#include "MakerSite.h"

namespace MakerSite {

QString address()
{
    return QStringLiteral("https://") + host();
}

QString host()
{
    return QStringLiteral("www.brindleworks.com");
}

QUrl page(const QString &path)
{
    return QUrl(address() + path);
}

QString productPage()
{
    return address() + QStringLiteral("/tessaly");
}

QString supportMailAddress()
{
    return QStringLiteral("support@brindleworks.com");
}

} // namespace MakerSite
