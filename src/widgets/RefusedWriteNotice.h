#pragma once

#include <QString>

class BWMessageBox;
class QWidget;

// Tells the user that the database did not take a change and that what is
// shown is what is stored. The box does not block and stands over the
// window of `near`, one at a time: a failed action with several refused
// fields is told once.
namespace RefusedWriteNotice {

// `what` names the action ("The change could not be saved." when empty).
void tell(QWidget *near, const QString &what = QString());
// The notice open over that window, if any.
BWMessageBox *shownOver(QWidget *near);

} // namespace RefusedWriteNotice
