/*
 * Walks the tree depth first with its own stack, where each entry holds one node's child list and
 * the index of the next child to visit, running one query for the root and one for each uid found.
 */
#include "UidTreeWalk.h"

#include "SqlTextReader.h"

#include <QSet>

namespace {

QStringList children(const QSqlDatabase &db, const QString &statement, const QString &uid)
{
    return SqlTextReader::firstColumn(db, statement, { uid });
}

} // namespace

QStringList UidTreeWalk::descendants(const QSqlDatabase &db, const QString &childStatement, const QString &rootUID)
{
    QStringList out;
    QSet<QString> seen { rootUID };
    // Iterative, so a very deep chain cannot exhaust the stack.
    QList<QPair<QStringList, int>> stack { { children(db, childStatement, rootUID), 0 } };
    while (!stack.isEmpty()) {
        auto &level = stack.last();
        if (level.second >= level.first.size()) {
            stack.removeLast();
            continue;
        }
        const QString uid = level.first.at(level.second++);
        if (uid.isEmpty() || seen.contains(uid))
            continue;
        seen.insert(uid);
        out << uid;
        // The append may move the stack's storage, so level must not be used after it; the next
        // pass takes the new last entry.
        stack.append({ children(db, childStatement, uid), 0 });
    }
    return out;
}
