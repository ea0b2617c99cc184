#include "ActionModel.h"

#include "BWDBHelper.h"
#include "DbTransaction.h"
#include "Logging.h"
#include "SqlTextReader.h"

#include <QSqlQuery>

namespace {

const QString kItemContext = QStringLiteral("tlitemcontext");

} // namespace

bool ActionModel::cachedPaintValues(const QString &uid, QList<QStringList> *tokens, int *attachments) const
{
    // The rows are taken when the painter first asks, not at every load.
    if (!m_paintCache.hasRows()) {
        m_paintCache.beginRows();
        walkItems([this](const ActionTreeItem *item) {
            m_paintCache.addRow(item->textView(ItemColumn::Uid));
            return false;
        });
        m_paintCache.endRows();
    }
    return m_paintCache.lookup(m_db, uid, tokens, attachments);
}

QList<QStringList> ActionModel::getContextTokenListForUID(const QString &uid) const
{
    QList<QStringList> tokens;
    int attachments = 0;
    if (cachedPaintValues(uid, &tokens, &attachments))
        return tokens;
    SqlTextReader::forEachRow(m_db, ItemPaintCache::tokenStatement(QStringLiteral("ic.itemuid=?")), { uid }, 0,
                              [&tokens](const QList<QString> &texts) { tokens << ItemPaintCache::tokenFromRow(texts); });
    return tokens;
}

QStringList ActionModel::getContextUIDListForUID(const QString &uid, const QString &type) const
{
    QString statement = QStringLiteral("select cs.uid from tlcontexts cs, tlitemcontext ic where cs.uid = ic.contextuid");
    QVariantList values;
    if (type != QLatin1String("ALL")) {
        // An empty type takes the plain links, stored empty or null. Over
        // coalesce, SQLite looks the links up by item, not by type.
        statement += QStringLiteral(" and coalesce(ic.type, '') = ?");
        values << (type.isNull() ? QString::fromLatin1("") : type);
    }
    statement += QStringLiteral(" and ic.itemuid=? order by cs.subject nulls first, cs.uid");
    values << uid;
    return columnTexts(statement, values);
}

bool ActionModel::contextIsStored(const QSqlDatabase &db, const QString &contextUID)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    return BWDBHelper::exec(query, QStringLiteral("select 1 from tlcontexts where uid=?"), { contextUID })
        && query.next();
}

bool ActionModel::addContextIn(const QSqlDatabase &db, const QString &contextUID, const QString &itemUID,
                               const QString &type)
{
    // Asked in the unit, so that a link written just before (a queued
    // write, another connection) is seen.
    DbTransaction unit(db);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!unit.isActive()
        || !BWDBHelper::exec(query, QStringLiteral("select 1 from tlitemcontext where itemuid=? and contextuid=?"),
                             { itemUID, contextUID }))
        return false;
    // Linked already, in this role or another: nothing is added.
    if (query.next())
        return true;
    query.finish();
    const QString linkUID = createNewUID();
    // No link to an item or a context that is gone (a sync deleted it, its
    // own write was refused).
    if (!itemIsStored(db, itemUID) || !contextIsStored(db, contextUID)
        // A plain link is stored as an empty type, never as NULL.
        || !BWDBHelper::runWithSyncLog(
            db, QStringLiteral("insert into tlitemcontext (itemuid, contextuid, uid, type) values (?, ?, ?, ?)"),
            { itemUID, contextUID, linkUID, type.isNull() ? QString::fromLatin1("") : type },
            QStringLiteral("INSERT"), kItemContext, linkUID)
        || !unit.commit()) {
        qCWarning(lcModels) << "addContextToItem: link not written for" << itemUID << contextUID;
        return false;
    }
    return true;
}

bool ActionModel::addContextToItem(const QString &contextUID, const QString &itemUID, const QString &type)
{
    if (!runOrKeep(
            itemUID,
            [contextUID, itemUID, type](const QSqlDatabase &db) { return addContextIn(db, contextUID, itemUID, type); },
            true))
        return false;
    m_paintCache.forget(itemUID);
    return true;
}

bool ActionModel::removeContextIn(const QSqlDatabase &db, const QString &contextUID, const QString &itemUID,
                                  const QString &type)
{
    // The type is matched here, exactly (an empty type is not a null one):
    // in the statement SQLite would look the links up by type.
    QString linkUID;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (BWDBHelper::exec(query,
                         QStringLiteral("select uid, type from tlitemcontext where itemuid=? and contextuid=? "
                                        "order by id"),
                         { itemUID, contextUID })) {
        while (query.next()) {
            if (!query.value(1).isNull() && query.value(1).toString() == type)
                linkUID = query.value(0).toString();
        }
    }
    query.finish();
    if (linkUID.isEmpty())
        return true;
    if (!BWDBHelper::runWithSyncLog(db, QStringLiteral("delete from tlitemcontext where uid=?"), { linkUID },
                                    QStringLiteral("DELETE"), kItemContext, linkUID)) {
        qCWarning(lcModels) << "removeContextFromItem: link not removed for" << itemUID << contextUID;
        return false;
    }
    return true;
}

bool ActionModel::removeContextFromItem(const QString &contextUID, const QString &itemUID, const QString &type)
{
    if (!runOrKeep(
            itemUID,
            [contextUID, itemUID, type](const QSqlDatabase &db) {
                return removeContextIn(db, contextUID, itemUID, type);
            },
            true))
        return false;
    m_paintCache.forget(itemUID);
    return true;
}
