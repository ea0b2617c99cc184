/*
 * Places a row of groups side by side and decides which of them collapse when the width runs
 * short. Adding or deleting a group, a group's widthChanged and a resize end in relayout, which
 * works from the groups' expanded and collapsed widths. The groups are children of the page;
 * m_groups keeps their order from left to right.
 */
#include "RibbonPage.h"

#include "RibbonGroup.h"
#include "RibbonMetrics.h"

namespace Ribbon {

RibbonPage::RibbonPage(const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_title(title)
{
}

RibbonPage::~RibbonPage()
{
    // The groups go after this object's own members: they must not call back.
    for (RibbonGroup *g : std::as_const(m_groups))
        disconnect(g, nullptr, this, nullptr);
}

QString RibbonPage::title() const
{
    return m_title;
}

void RibbonPage::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT titleChanged(title);
}

RibbonGroup *RibbonPage::addGroup(const QString &title)
{
    auto *group = new RibbonGroup(title, this);
    m_groups.append(group);
    connect(group, &RibbonGroup::widthChanged, this, &RibbonPage::relayout);
    // The group is a bare QObject by now: its pointer serves just to find the entry, which must go
    // before relayout calls into the groups.
    connect(group, &QObject::destroyed, this, [this, group] {
        m_groups.removeAll(group);
        relayout();
    });
    group->show();
    relayout();
    return group;
}

QList<RibbonGroup *> RibbonPage::groups() const
{
    return m_groups;
}

QSize RibbonPage::sizeHint() const
{
    int width = 0;
    for (RibbonGroup *g : m_groups)
        width += g->expandedWidth() + Metrics::GroupSpacing;
    return { qMax(0, width - Metrics::GroupSpacing), Metrics::GroupHeight };
}

void RibbonPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void RibbonPage::relayout()
{
    // A widthChanged that arrives while the groups are being placed must not start a nested pass.
    if (m_layingOut)
        return;
    m_layingOut = true;
    // Collapse from the right until the groups fit (or all are collapsed).
    QList<bool> collapse(m_groups.size(), false);
    int total = sizeHint().width();
    // Three groups of 200 expanded and 60 collapsed need 604; a width of 500 collapses the last
    // one and stops at 464.
    for (int i = int(m_groups.size()) - 1; i >= 0 && total > width(); --i) {
        total -= m_groups.at(i)->expandedWidth() - m_groups.at(i)->collapsedWidth();
        collapse[i] = true;
    }
    int x = 0;
    for (int i = 0; i < m_groups.size(); ++i) {
        RibbonGroup *g = m_groups.at(i);
        g->setCollapsed(collapse.at(i));
        const int w = collapse.at(i) ? g->collapsedWidth() : g->expandedWidth();
        g->setGeometry(x, 0, w, Metrics::GroupHeight);
        x += w + Metrics::GroupSpacing;
    }
    m_layingOut = false;
}

} // namespace Ribbon
