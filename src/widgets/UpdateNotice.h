#pragma once

#include <QUrl>

class QWidget;
class UpdateCheckReply;

// The boxes that tell the outcome of an update check. Nothing is downloaded
// or run: "Download" and "Info" only open the product page in the browser.
namespace UpdateNotice {
QUrl productPage();
QUrl productInfoPage();

// For a reply that names a release: "Newer release available" when it is
// newer than the running version, otherwise "Latest release installed" when
// `tellWhenCurrent`. Returns once the box is closed and any page opened;
// true when a box was shown.
bool tell(QWidget *parent, const UpdateCheckReply &reply, bool tellWhenCurrent);
}
