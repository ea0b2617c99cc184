#pragma once

#include "ActionModel.h"

#include <QAbstractItemModelTester>
#include <QModelIndex>
#include <QString>
#include <QVariantMap>

class QAbstractItemModel;

// Rows for item-model tests, written on "MASTER" with bound values.
namespace ItemFixture {

// The open items of a list as the item panel shows them, on "MASTER",
// watched by the model tester.
class TestedActionModel : public ActionModel
{
public:
    explicit TestedActionModel(const QString &listUID, int mode = ActionModelListMode);

private:
    QAbstractItemModelTester m_tester;
};

// A local wall-clock moment in 2024 as the stored UTC text.
QString at(int month, int day, int hour, int minute = 0);

bool project(const QString &uid, const QString &name);
bool context(const QString &uid, const QString &subject);
// Field names are the test's own literals.
bool item(const QString &uid, const QVariantMap &fields);
bool link(const QString &itemUid, const QString &contextUid, const QString &type);
// An attachment row; content that is not null is stored as Base64, as the
// program stores it.
bool attachment(const QString &uid, const QString &itemUid, const QVariant &link, const QVariant &type,
                const QByteArray &content = QByteArray());

// count items "<prefix>0", "<prefix>1", ... in the project, in one
// transaction. Item n is linked to context "<prefix>ctx<n % 7>" with the
// type "", "R", NULL, "A" or "X" by n % 5 (contexts "<prefix>ctx0" to
// "<prefix>ctx6" are written too, subjects in reverse order), and every
// third item has n % 4 web-link attachments.
bool manyItems(const QString &prefix, const QString &project, int count);
// Lowers the number of values one statement may bind on SQLite (the limit
// of older builds is 999); nothing on PostgreSQL.
void limitBoundValues(int limit);
// Sync-log rows of a uid with that change type and table, as
// "INSERT tlitems" lines in written order.
QStringList syncLog(const QString &uid);

// The uids (column 2) of a tree as "a(b(c),d),e".
QString treeText(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex());
// A field of the first row with that uid; "<null>" for NULL.
QString stored(const QString &uid, const QString &field);
int syncLogRows(const QString &uid = QString());
// The item's 25 column texts as stored, read as a list reads them; and
// the texts a shown row (any cell of it) holds.
QStringList storedRow(const QString &uid);
QStringList shownRow(const QModelIndex &row);
// Makes every insert into the table fail, on either backend; with a uid,
// only the inserts of rows with that uid. Once per table.
bool refuseInserts(const QString &table, const QString &uid = QString());
// Makes every update of the table (of the items with this uid) fail.
bool refuseUpdates(const QString &table);
bool refuseUpdatesOf(const QString &uid);
// Takes back what refuseInserts and refuseUpdates(Of) did to the table.
bool stopRefusing(const QString &table);
// A project's list, sorted by name.
ActionModel *projectList(const QString &project, QObject *parent = nullptr);

} // namespace ItemFixture
