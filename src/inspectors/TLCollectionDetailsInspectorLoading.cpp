/*
 * Reads the chosen project or context from the database and publishes its values to the view. An
 * index arrives through loadItemFromIndex, or from show() once the window is visible, and
 * display() picks the loader by the row's node type. m_itemType and m_shownUid change at once, but
 * m_currentIndex and m_uid change only after the row was read. After a failed read the two pairs
 * can thus name different rows.
 */
#include "TLCollectionDetailsInspector.h"

#include "BWDBHelper.h"
#include "BWDeclarativeView.h"
#include "BWHelper.h"
#include "Logging.h"
#include "ProjectModel.h"
#include "ShownText.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kDummy = QStringLiteral(" ");

// The context properties of a project's own values, in publication order.
const char *const kProjectProperties[] = {
    "qtInputTitle",         "qtInputFolderType",          "qtInputFolderFlagged",
    "qtInputTrafficLight",  "qtInputDTSActivity",         "qtInputDTSStart",
    "qtInputDTSStartSQLDate", "qtInputDTSDue",            "qtInputDTSDueSQLDate",
    "qtInputDefaultItemPriority", "qtInputDefaultItemType", "qtInputDefaultItemSecurity",
};

// A context's columns and the properties that show them, in publication order.
const char *const kContextColumns[][2] = {
    { "subject", "qtInputTitle" },
    { "adr_acronym", "qtInputContactName" },
    { "adr_email", "qtInputContactEmail" },
    { "adr_phone", "qtInputContactPhone" },
    { "adr_company", "qtInputContactOrganization" },
    { "adr_division", "qtInputContactDivision" },
    { "location_name", "qtInputLocationName" },
    { "location_street", "qtInputLocationStreet" },
    { "location_city", "qtInputLocationCity" },
    { "location_zip", "qtInputLocationZIP" },
    { "location_country", "qtInputLocationCountry" },
};

// The link roles and the properties that list their contexts, in order.
const char *const kRoleProperties[][2] = {
    { "", "qtInputDefaultContext" },
    { "R", "qtInputRACIResponsible" },
    { "A", "qtInputRACIAccountible" },
    { "C", "qtInputRACIConsulted" },
    { "I", "qtInputRACIInformed" },
};

// Only NULL is replaced; a stored empty text stays empty even where the replacement is "0".
QString textOr(const QVariant &value, const QString &forNull)
{
    return value.isNull() ? forNull : value.toString();
}

// As much of a value too long to edit in the view as its field shows.
constexpr qsizetype kFieldBeginning = 200;

} // namespace

void TLCollectionDetailsInspector::loadItemFromIndex(const QModelIndex &index)
{
    // Stored even while hidden, because show() displays whatever index is kept here.
    m_selectedIndex = index;
    if (isVisible())
        displayItemFromIndex(index);
}

void TLCollectionDetailsInspector::displayItemFromIndex(const QModelIndex &index)
{
    // Type and uid are taken from their own columns, so an index in any column of the row will do.
    // An invalid index gives two empty texts, and display() then loads nothing.
    display(index, index.siblingAtColumn(ProjectColumn::Type).data(Qt::DisplayRole).toString(),
            index.siblingAtColumn(ProjectColumn::Uid).data(Qt::DisplayRole).toString());
}

void TLCollectionDetailsInspector::display(const QModelIndex &index, const QString &type, const QString &uid)
{
    m_loading = true;
    // Sent before any property changes, so the view can still react with the previous row's values
    // in place.
    Q_EMIT loadItemStarting();
    m_itemType = type;
    m_shownUid = uid;
    m_view->publish(QStringLiteral("qtItemType"), m_itemType);
    m_view->publish(QStringLiteral("qtItemUID"), uid);
    // Sent after the type is published, since the view's updatePanelSelection runs on this signal
    // and has to find the new type.
    Q_EMIT itemTypeChanged();
    // For any other type neither loader runs, and m_uid keeps the row loaded before.
    if (m_itemType == ProjectNodeType::Project)
        loadProject(index, uid);
    else if (m_itemType == ProjectNodeType::Context)
        loadContext(index, uid);
    m_loading = false;
    // Sent once loading is over, so input that the view activates no longer falls under
    // isLoading(). It is also sent when the row could not be read.
    Q_EMIT activateFirstInputOnPanel();
}

void TLCollectionDetailsInspector::loadProject(const QModelIndex &index, const QString &uid)
{
    QSqlQuery q(BWDBHelper::masterDatabase());
    q.setForwardOnly(true);
    // A failed statement and a missing row end the same way. The return has to stay ahead of the
    // first publish, or the view would show a mixture of two rows.
    if (!BWDBHelper::exec(q,
                          QStringLiteral("select name, category, flagged, status, runstatus, start_dt, end_dt, "
                                         "task_priority, task_type, protectionlevel from tlprojects where uid=?"),
                          { uid })
        || !q.next()) {
        qCDebug(lcInspectors) << "No project to show for" << uid;
        return;
    }
    const QString zero = QStringLiteral("0");
    const QString empty = QStringLiteral("");
    const QString start = textOr(q.value(5), empty);
    const QString due = textOr(q.value(6), empty);
    // The order is that of kProjectProperties, not of the select, because each date fills two
    // places. start_dt, column 5, goes to places 5 and 6; end_dt, column 6, to places 7 and 8;
    // task_priority, column 7, to place 9. A new property needs an entry at the same place in both
    // lists.
    const QVariantList values = {
        textOr(q.value(0), empty),
        textOr(q.value(1), zero),
        textOr(q.value(2), empty),
        textOr(q.value(3), zero),
        textOr(q.value(4), empty),
        BWHelper::storedToDisplayString(start),
        BWHelper::storedToLocalString(start),
        BWHelper::storedToDisplayString(due),
        BWHelper::storedToLocalString(due),
        textOr(q.value(7), zero),
        textOr(q.value(8), zero),
        q.value(9).toInt(),
    };
    // Blanking everything first makes a property change even when the new project has the same
    // value as the one before.
    for (const char *name : kProjectProperties)
        m_view->publish(QLatin1String(name), kDummy);
    // Emptied for the new row and filled again by publishField; otherwise a field cut short for
    // the previous row would still be listed.
    m_shortenedFields.clear();
    int at = 0;
    for (const char *name : kProjectProperties) {
        // The first is the project's name, the one text among them.
        if (at == 0)
            publishField(QLatin1String(name), QStringLiteral("name"), values.at(at++).toString());
        else
            m_view->publish(QLatin1String(name), values.at(at++));
    }
    // Published after the loop, because publishField has added its ids only by then.
    m_view->publish(QStringLiteral("qtShortenedFields"), m_shortenedFields);

    m_currentIndex = index;
    // Set before publishContextTexts, which asks for the links of m_uid and would otherwise list
    // those of the previous project.
    m_uid = uid;
    publishContextTexts();
    setContextModelNeedsRefreshWithType(QStringLiteral(""));
}

void TLCollectionDetailsInspector::loadContext(const QModelIndex &index, const QString &uid)
{
    // kContextColumns drives the select, the blanking and the publishing alike, so one new pair
    // there is enough to show another column.
    QStringList columns;
    for (const auto &pair : kContextColumns)
        columns << QLatin1String(pair[0]);
    QSqlQuery q(BWDBHelper::masterDatabase());
    q.setForwardOnly(true);
    // The column names come from the fixed list above.
    if (!BWDBHelper::exec(q,
                          QStringLiteral("select %1 from tlcontexts where uid=?").arg(columns.join(QLatin1String(", "))),
                          { uid })
        || !q.next()) {
        qCDebug(lcInspectors) << "No context to show for" << uid;
        return;
    }
    for (const auto &pair : kContextColumns)
        m_view->publish(QLatin1String(pair[1]), kDummy);
    m_shortenedFields.clear();
    // Each column is the id of the field that shows it.
    for (const auto &pair : kContextColumns)
        publishField(QLatin1String(pair[1]), QLatin1String(pair[0]),
                     textOr(q.value(QLatin1String(pair[0])), QStringLiteral("")));
    m_view->publish(QStringLiteral("qtShortenedFields"), m_shortenedFields);
    m_currentIndex = index;
    m_uid = uid;
}

void TLCollectionDetailsInspector::publishField(const QString &property, const QString &fieldId, const QString &value)
{
    // A value short enough to edit goes out whole. Otherwise the view gets only a beginning, and
    // the field id is noted so that this part is not taken for the complete value.
    if (ShownText::editsInPlace(value)) {
        m_view->publish(property, value);
        return;
    }
    m_shortenedFields << fieldId;
    m_view->publish(property, ShownText::line(value, kFieldBeginning));
}

void TLCollectionDetailsInspector::publishContextTexts()
{
    // One text per link role, for the project in m_uid. Without a model each role gets an empty
    // text, which clears what was shown before.
    for (const auto &pair : kRoleProperties) {
        const QString text = m_model ? m_model->getContextListForProjectUID(m_uid, QLatin1String(pair[0])) : QString();
        // Shown on one line: a long context name is shown as far as it fits.
        m_view->publish(QLatin1String(pair[1]), text.isNull() ? QStringLiteral("") : ShownText::line(text));
    }
}

// Called by the root object's signal of the same name, connected in connectRootObject. The texts
// are read again from the model, not patched.
void TLCollectionDetailsInspector::contextAssignmentChanged()
{
    publishContextTexts();
}
