#pragma once

#include <QString>
#include <QVariant>

// The fields the details window writes back, by the id its QML file sends.
// Only the ids listed here ever become column names in a statement; every
// other id is refused.
struct TLCollectionDetailsField
{
    // The stored column; empty when the table has no field by that id.
    QString column;
    // Integer column: only an integer, or the empty text for NULL.
    bool integer = false;
    // The project-tree column that shows the value; -1 for none.
    int treeColumn = -1;
    // Refreshed after a project write with the value, or for a date with
    // the local short date-time text.
    QString shownIn;
    // Dates only: refreshed with the local "yyyy-MM-dd HH:mm:ss" text.
    QString shownInLocal;

    bool isKnown() const { return !column.isEmpty(); }
    bool isDate() const { return !shownInLocal.isEmpty(); }
};

namespace TLCollectionDetailsInspectorFields {

inline const QString ProjectTable = QStringLiteral("tlprojects");
inline const QString ContextTable = QStringLiteral("tlcontexts");

TLCollectionDetailsField projectField(const QString &fieldId);
TLCollectionDetailsField contextField(const QString &fieldId);

// The value as it is bound for the field: the text, an integer, or NULL
// for an empty integer field. Invalid when the text is no integer for an
// integer field.
QVariant boundValue(const TLCollectionDetailsField &field, const QString &value);

}
