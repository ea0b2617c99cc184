#include "TLActionDockWidget.h"

#include "Logging.h"

// Adding items to the shown list. For now the commands only log themselves.

void TLActionDockWidget::addNewItemAsDefault()
{
    addNewItem(-1);
}

void TLActionDockWidget::addNewItemAsAction()
{
    addNewItem(0);
}

void TLActionDockWidget::addNewItemAsInformation()
{
    addNewItem(1);
}

void TLActionDockWidget::addNewItemAsDecision()
{
    addNewItem(2);
}

void TLActionDockWidget::addNewItem()
{
    addNewItem(0);
}

void TLActionDockWidget::addNewItem(int aidType)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::addNewItem(int)" << aidType;
}

void TLActionDockWidget::addNewItem(QUrl, QString)
{
    qCDebug(lcPanels) << "void TLActionDockWidget::addNewItem(QUrl,QString)";
}

void TLActionDockWidget::addNewSubitem()
{
    qCDebug(lcPanels) << "void TLActionDockWidget::addNewSubitem()";
}
