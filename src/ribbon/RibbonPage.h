#pragma once

#include <QList>
#include <QWidget>

namespace Ribbon {

class RibbonGroup;

// One page of the ribbon, shown under its tab: groups side by side. When
// the page is narrower than its groups, groups collapse from the right.
class RibbonPage : public QWidget
{
    Q_OBJECT
public:
    explicit RibbonPage(const QString &title, QWidget *parent = nullptr);
    ~RibbonPage() override;

    QString title() const;
    void setTitle(const QString &title);

    RibbonGroup *addGroup(const QString &title);
    QList<RibbonGroup *> groups() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void titleChanged(const QString &title);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void relayout();

    QString m_title;
    QList<RibbonGroup *> m_groups;
    bool m_layingOut = false;
};

} // namespace Ribbon
