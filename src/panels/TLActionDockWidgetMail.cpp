#include "TLActionDockWidget.h"

#include "Logging.h"

// Mailing the current item or list and exporting the list. For now the
// commands only log themselves.

void TLActionDockWidget::sendCurrentItemByEmail()
{
    qCDebug(lcPanels) << "void TLActionDockWidget::sendCurrentItemByEmail()";
}

void TLActionDockWidget::sendCurrentListByEmail()
{
    qCDebug(lcPanels) << "void TLActionDockWidget::sendCurrentListByEmail()";
}

void TLActionDockWidget::exportCurrentList()
{
    qCDebug(lcPanels) << "void TLActionDockWidget::exportCurrentList()";
}
