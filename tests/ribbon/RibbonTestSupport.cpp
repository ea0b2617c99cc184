/*
 * Reduces command lists to strings and looks groups up by title, so that tests can compare a
 * layout as text.
 */
#include "RibbonTestSupport.h"

#include "RibbonBar.h"
#include "RibbonGroup.h"
#include "RibbonPage.h"

#include <QAction>

namespace RibbonTestSupport {

QStringList texts(const QList<QAction *> &actions)
{
    QStringList out;
    for (QAction *a : actions)
        out << (a->isSeparator() ? QStringLiteral("|") : a->text());
    return out;
}

Ribbon::RibbonGroup *groupOf(Ribbon::RibbonBar *bar, const QString &page, const QString &group)
{
    for (Ribbon::RibbonPage *p : bar->pages()) {
        // Titles must match exactly, ampersand included: "Start" does not find the page "&Start".
        if (p->title() != page)
            continue;
        for (Ribbon::RibbonGroup *g : p->groups()) {
            if (g->title() == group)
                return g;
        }
    }
    return nullptr;
}

} // namespace RibbonTestSupport
