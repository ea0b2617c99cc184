#pragma once

#include <QString>
#include <QUrl>

// The maker's addresses, for every window, list and message that links to
// them.
namespace MakerSite {

// "https://www.brindleworks.com", without a closing slash.
QString address();
// The host as the About box shows it.
QString host();
// The address with `path` (starting with "/") appended.
QUrl page(const QString &path);
// The program's own page.
QString productPage();
QString supportMailAddress();

} // namespace MakerSite
