#pragma once

#include <QList>
#include <QWidget>

namespace Ribbon {

class RibbonGroup;

// The buttons of a group, above its caption. Lives in the group, or in a
// pop-up while a collapsed group is open; the group lays it out.
class RibbonGroupContent : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonGroupContent(RibbonGroup *group);

    void setSeparators(const QList<int> &xs);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    RibbonGroup *m_group;
    QList<int> m_separators;
};

} // namespace Ribbon
