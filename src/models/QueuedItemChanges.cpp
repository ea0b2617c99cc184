#include "QueuedItemChanges.h"

QueuedItemChanges *QueuedItemChanges::notifier()
{
    static QueuedItemChanges *const one = new QueuedItemChanges;
    return one;
}
