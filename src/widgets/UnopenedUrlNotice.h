#pragma once

class QUrl;
class QWidget;

// Tells the user that a mail, a web page or a file could not be handed to
// the system: no mail program, browser or program for the file could be
// started. The box does not block and stands over the window of `near`,
// one at a time.
namespace UnopenedUrlNotice {

void tell(QWidget *near, const QUrl &url);
// Hands the URL to the system (QDesktopServices::openUrl) and tells when
// nothing took it; true when it was opened.
bool openOrTell(QWidget *near, const QUrl &url);

} // namespace UnopenedUrlNotice
