/*
 * Translates a field id sent by the view into its column, value type and places to refresh, and
 * turns typed text into a value to bind. Projects and contexts have separate tables, so an id
 * known for one is unknown for the other unless both list it. A caller looks the field up first,
 * checks isKnown(), and then passes it to boundValue.
 */
#include "TLCollectionDetailsInspectorFields.h"

#include "ProjectColumn.h"

namespace {

// A null shownIn names no property to refresh. A non-null shownInLocal is what makes the field a
// date for isDate(), so it must be set for date columns alone.
struct FieldRow
{
    const char *id;
    bool integer;
    int treeColumn;
    const char *shownIn;
    const char *shownInLocal;
};

// The project fields the window shows. The id is the column's own name.
const FieldRow kProjectFields[] = {
    { "name", false, ProjectColumn::Name, nullptr, nullptr },
    { "category", true, ProjectColumn::Category, "qtInputFolderType", nullptr },
    { "flagged", true, ProjectColumn::Flagged, "qtInputFolderFlagged", nullptr },
    { "status", true, ProjectColumn::Status, "qtInputTrafficLight", nullptr },
    { "runstatus", true, ProjectColumn::RunStatus, "qtInputDTSActivity", nullptr },
    { "task_priority", true, ProjectColumn::TaskPriority, "qtInputDefaultItemPriority", nullptr },
    { "task_type", true, ProjectColumn::TaskType, "qtInputDefaultItemType", nullptr },
    { "protectionlevel", true, -1, "qtInputDefaultItemSecurity", nullptr },
    { "start_dt", false, -1, "qtInputDTSStart", "qtInputDTSStartSQLDate" },
    { "end_dt", false, -1, "qtInputDTSDue", "qtInputDTSDueSQLDate" },
};

// The context fields the window shows. The tree's name column shows a
// context's subject, so a new subject reaches the sidebar row too.
const FieldRow kContextFields[] = {
    { "subject", false, ProjectColumn::Name, nullptr, nullptr },
    { "adr_acronym", false, -1, nullptr, nullptr },
    { "adr_email", false, -1, nullptr, nullptr },
    { "adr_phone", false, -1, nullptr, nullptr },
    { "adr_company", false, -1, nullptr, nullptr },
    { "adr_division", false, -1, nullptr, nullptr },
    { "location_name", false, -1, nullptr, nullptr },
    { "location_street", false, -1, nullptr, nullptr },
    { "location_city", false, -1, nullptr, nullptr },
    { "location_zip", false, -1, nullptr, nullptr },
    { "location_country", false, -1, nullptr, nullptr },
};

// The match is exact and case-sensitive: "status" is found among the project rows, "Status" is
// not.
template<size_t N>
TLCollectionDetailsField find(const FieldRow (&rows)[N], const QString &fieldId)
{
    for (const FieldRow &row : rows) {
        if (fieldId == QLatin1String(row.id)) {
            TLCollectionDetailsField field;
            field.column = QString::fromLatin1(row.id);
            field.integer = row.integer;
            field.treeColumn = row.treeColumn;
            // A null pointer becomes an empty string here, which is what isDate() tests for the
            // second property.
            field.shownIn = QString::fromLatin1(row.shownIn);
            field.shownInLocal = QString::fromLatin1(row.shownInLocal);
            return field;
        }
    }
    // The default field has an empty column, so isKnown() is false for it.
    return {};
}

} // namespace

namespace TLCollectionDetailsInspectorFields {

TLCollectionDetailsField projectField(const QString &fieldId)
{
    return find(kProjectFields, fieldId);
}

TLCollectionDetailsField contextField(const QString &fieldId)
{
    return find(kContextFields, fieldId);
}

QVariant boundValue(const TLCollectionDetailsField &field, const QString &value)
{
    // Qt SQL binds a null QString as NULL, so a null text is replaced by an empty one that is not
    // null.
    if (!field.integer)
        return value.isNull() ? QStringLiteral("") : value;
    // A typed null is still a valid QVariant. Callers must therefore tell a refusal by isValid()
    // and not by isNull(), which is also true for this accepted NULL.
    if (value.trimmed().isEmpty())
        return QVariant(QMetaType::fromType<int>());
    bool ok = false;
    // " 3 " gives 3, while "3.5", "abc" and "99999999999", which exceeds an int, clear ok and
    // yield the invalid value.
    const int number = value.trimmed().toInt(&ok);
    return ok ? QVariant(number) : QVariant();
}

}
