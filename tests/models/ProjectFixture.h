#pragma once

#include "ProjectModel.h"

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

// Rows for project model tests, written through bound statements on "MASTER".
namespace ProjectFixture {

QSqlDatabase master();

// The model as the program builds it on "MASTER", watched by the model tester.
class TestedProjectModel : public ProjectModel
{
public:
    explicit TestedProjectModel(int protectionLevel = 0, const QString &flatFilter = QString())
        : ProjectModel(master(), QString(), flatFilter, protectionLevel),
          m_tester(this, QAbstractItemModelTester::FailureReportingMode::QtTest)
    {
    }

private:
    QAbstractItemModelTester m_tester;
};

// A typed SQL NULL, and the empty text (a null QString would bind as NULL).
QVariant null();
QString empty();

// Inserts one row; the column names come from the test itself.
bool insert(const QString &table, const QList<QPair<QString, QVariant>> &columns);

bool project(const QString &uid, const QString &name, const QVariant &superUid = null(),
             const QList<QPair<QString, QVariant>> &more = {});
bool context(const QString &uid, const QString &subject, const QVariant &superUid = null(),
             const QList<QPair<QString, QVariant>> &more = {});
bool item(const QString &uid, const QString &projectUid, const QList<QPair<QString, QVariant>> &more = {});
bool link(const QString &itemUid, const QString &contextUid);
// depth rows "<prefix>0" to "<prefix><depth - 1>", each the parent of the
// next, named "<prefix> <n>" in nameColumn, written by one statement; fixed
// gives text columns the same value in every row.
bool chain(const QString &table, const QString &nameColumn, const QString &prefix, int depth,
           const QList<QPair<QString, QVariant>> &fixed = {});

// Rows under the parent in pre-order, one line each: a "+" per depth level,
// then the ten values joined by "|".
QStringList dump(const QAbstractItemModel &model, const QModelIndex &parent = QModelIndex(), int depth = 0);
// Column values of the rows under the parent, in pre-order.
QStringList column(const QAbstractItemModel &model, int column, const QModelIndex &parent);

}
