#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

// One row of the tutorial's demo data: the table it goes to, its fixed
// uid, and the insert with its values in statement order.
struct TutorialRow
{
    QString table;
    QString uid;
    QString statement;
    QVariantList values;
};

// The demo rows in the order they are written: two projects, thirteen
// contexts, eleven items, eight context links and one web link. Their uids
// begin "DEMO" and are the same in every database.
namespace TutorialRows {
QList<TutorialRow> all();
}
