#include "TLActionDockWidget.h"

#include "Logging.h"

// Drops on the item list and URLs filed into a named list. For now the
// drops only log themselves and are left unaccepted.

void TLActionDockWidget::addNewDropItem(QDropEvent *)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::addNewDropItem(QDropEvent*)";
}

void TLActionDockWidget::addURLsDroppedOnProject(QDropEvent *event, QString uid)
{
    addURLsDroppedOnProject(event, uid, QString(), QString());
}

void TLActionDockWidget::addURLsDroppedOnProject(QDropEvent *event, QString uid, QString nextReview)
{
    addURLsDroppedOnProject(event, uid, nextReview, QString());
}

void TLActionDockWidget::addURLsDroppedOnProject(QDropEvent *, QString, QString, QString)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::addURLsDroppedOnProject(QDropEvent*,QString,QString,QString)";
}
