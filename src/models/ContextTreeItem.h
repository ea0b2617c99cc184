#pragma once

#include "TreeItem.h"

// One row of the context list: subject, type, uid, depth and link uid.
class ContextTreeItem : public TreeItem<ContextTreeItem>
{
public:
    using TreeItem::TreeItem;
};
