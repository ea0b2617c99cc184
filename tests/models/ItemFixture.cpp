#include "ItemFixture.h"

#include "BWDBHelper.h"
#include "BWHelper.h"
#include "LocalDateTime.h"
#include "ProjectFixture.h"
#include "TestDatabase.h"

#include <QAbstractItemModel>
#include <QSqlQuery>
#include <QStringList>

QString ItemFixture::at(int month, int day, int hour, int minute)
{
    return BWHelper::dateTimeToStoredString(LocalDateTime::at(QDate(2024, month, day), QTime(hour, minute)));
}

bool ItemFixture::project(const QString &uid, const QString &name)
{
    return ProjectFixture::project(uid, name);
}

bool ItemFixture::context(const QString &uid, const QString &subject)
{
    return ProjectFixture::context(uid, subject);
}

bool ItemFixture::item(const QString &uid, const QVariantMap &fields)
{
    QList<QPair<QString, QVariant>> columns { { QStringLiteral("uid"), uid } };
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        columns.append({ it.key(), it.value() });
    return ProjectFixture::insert(QStringLiteral("tlitems"), columns);
}

bool ItemFixture::link(const QString &itemUid, const QString &contextUid, const QString &type)
{
    return ProjectFixture::insert(QStringLiteral("tlitemcontext"),
                                  { { QStringLiteral("uid"), itemUid + QLatin1Char('>') + contextUid },
                                    { QStringLiteral("itemuid"), itemUid },
                                    { QStringLiteral("contextuid"), contextUid },
                                    { QStringLiteral("type"), type } });
}

QString ItemFixture::treeText(const QAbstractItemModel &model, const QModelIndex &parent)
{
    QStringList parts;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        QString text = model.index(row, 2, parent).data().toString();
        if (model.rowCount(index) > 0)
            text += QLatin1Char('(') + treeText(model, index) + QLatin1Char(')');
        parts << text;
    }
    return parts.join(QLatin1Char(','));
}

QString ItemFixture::stored(const QString &uid, const QString &field)
{
    QSqlQuery q(BWDBHelper::masterDatabase());
    if (!BWDBHelper::exec(q, QStringLiteral("select %1 from tlitems where uid=?").arg(field), { uid }) || !q.next())
        return QStringLiteral("<no row>");
    return q.isNull(0) ? QStringLiteral("<null>") : q.value(0).toString();
}

int ItemFixture::syncLogRows(const QString &uid)
{
    if (uid.isEmpty())
        return TestDatabase::count(QStringLiteral("tlsynclog"));
    return TestDatabase::count(QStringLiteral("tlsynclog"), QStringLiteral("uid=?"), { uid });
}
