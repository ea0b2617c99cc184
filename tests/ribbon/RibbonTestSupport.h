#pragma once

#include <QList>
#include <QStringList>

class QAction;

namespace Ribbon {
class RibbonBar;
class RibbonGroup;
}

// Reading a ribbon's layout in the tests of the ribbon and of the window.
namespace RibbonTestSupport {

// The texts of the commands in order, "|" for a separator.
QStringList texts(const QList<QAction *> &actions);
// The group of a page, both by their titles; null when there is none.
Ribbon::RibbonGroup *groupOf(Ribbon::RibbonBar *bar, const QString &page, const QString &group);

} // namespace RibbonTestSupport
