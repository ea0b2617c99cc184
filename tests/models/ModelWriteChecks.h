#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// Reading back what the models wrote, and the link rows they work on.
namespace ModelWriteChecks {

// The sync log in order, one "CHANGETYPE table uid" line per row.
QStringList syncLog();
// One stored value as text, "<null>" for NULL, "<no row>" without a row.
QString stored(const QString &table, const QString &column, const QString &uid);

bool itemLink(const QString &linkUid, const QString &itemUid, const QString &contextUid,
              const QVariant &type = QStringLiteral(""));
bool projectLink(const QString &linkUid, const QString &projectUid, const QString &contextUid,
                 const QVariant &type = QStringLiteral(""));
bool attachment(const QString &uid, const QString &itemUid);
bool predecessor(const QString &uid, const QString &itemUid, const QString &predecessorUid);

}
