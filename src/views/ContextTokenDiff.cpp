#include "ContextTokenDiff.h"

#include "BWHelper.h"

ContextTokenDiff ContextTokenDiff::between(const QList<QStringList> &stored, const QList<QStringList> &edited)
{
    ContextTokenDiff diff;
    diff.removed = stored;
    diff.added = edited;
    // From the last stored token to the first, each pairs with the first
    // matching edited token; what is left on either side is the change.
    for (int i = diff.removed.size() - 1; i >= 0; --i) {
        const int found = BWHelper::indexOfToken(diff.added, diff.removed.at(i));
        if (found < 0)
            continue;
        diff.removed.removeAt(i);
        diff.added.removeAt(found);
    }
    return diff;
}
