#pragma once

#include <QModelIndex>
#include <QString>
#include <QVariantMap>

class QAbstractItemModel;

// Rows for item-model tests, written on "MASTER" with bound values.
namespace ItemFixture {

// A local wall-clock moment in 2024 as the stored UTC text.
QString at(int month, int day, int hour, int minute = 0);

bool project(const QString &uid, const QString &name);
bool context(const QString &uid, const QString &subject);
// Field names are the test's own literals.
bool item(const QString &uid, const QVariantMap &fields);
bool link(const QString &itemUid, const QString &contextUid, const QString &type);

// The uids (column 2) of a tree as "a(b(c),d),e".
QString treeText(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex());
// A field of the first row with that uid; "<null>" for NULL.
QString stored(const QString &uid, const QString &field);
int syncLogRows(const QString &uid = QString());

} // namespace ItemFixture
