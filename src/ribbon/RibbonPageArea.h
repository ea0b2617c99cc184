#pragma once

#include <QPointer>
#include <QWidget>

namespace Ribbon {

class RibbonPage;

// The band under the tabs that shows the current page on its background.
class RibbonPageArea : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonPageArea(QWidget *parent);

    void addPage(RibbonPage *page);
    void setCurrentPage(RibbonPage *page);
    RibbonPage *currentPage() const;
    // Where the selected tab opens into the page (no border drawn there).
    void setOpening(int left, int right);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placePage();

    QPointer<RibbonPage> m_current;
    int m_openingLeft = -1;
    int m_openingRight = -1;
};

} // namespace Ribbon
