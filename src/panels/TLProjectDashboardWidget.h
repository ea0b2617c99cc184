#pragma once

#include <QWidget>

// The project dashboard: the item panel's second page, a grid of list tiles.
// For now an empty page that the item panel can show and recompose.
class TLProjectDashboardWidget : public QWidget
{
    Q_OBJECT
public:
    explicit TLProjectDashboardWidget(QWidget *parent = nullptr);
    ~TLProjectDashboardWidget() override;

    // Rebuilds the dashboard from the stored tile list.
    void composeLayout();
};
