#include "TLProjectDashboardWidget.h"

#include "Logging.h"

TLProjectDashboardWidget::TLProjectDashboardWidget(QWidget *parent)
    : QWidget(parent)
{
}

TLProjectDashboardWidget::~TLProjectDashboardWidget() = default;

void TLProjectDashboardWidget::composeLayout()
{
    qCDebug(lcPanels) << "void TLProjectDashboardWidget::composeLayout()";
}
