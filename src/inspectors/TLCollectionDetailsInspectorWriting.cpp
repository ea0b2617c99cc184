#include "TLCollectionDetailsInspector.h"

#include "BWDBHelper.h"
#include "BWDeclarativeView.h"
#include "BWHelper.h"
#include "ContextModel.h"
#include "Logging.h"
#include "ProjectModel.h"
#include "RefusedWriteNotice.h"
#include "TLCollectionDetailsInspectorFields.h"


QModelIndex TLCollectionDetailsInspector::currentRow()
{
    if (!m_model || m_uid.isEmpty())
        return QModelIndex();
    if (!m_currentIndex.isValid() || m_currentIndex.model() != m_model) {
        // A section reload replaced the row: the same uid is the same row.
        m_currentIndex = m_model->indexForUID(m_uid);
    }
    return m_currentIndex;
}

void TLCollectionDetailsInspector::ReviewDataChangedForField(const QString &fieldId, const QString &value)
{
    if (m_loading)
        return;
    const QModelIndex row = currentRow();
    if (!row.isValid())
        return;
    // Only the kind of row on show is written, and only when it is the row
    // loaded last: a fixed list, or a row that could not be read, keeps the
    // earlier row's fields out of reach.
    const QString loadedType = row.siblingAtColumn(ProjectColumn::Type).data().toString();
    if (loadedType != m_itemType || m_uid != m_shownUid)
        return;
    QString table;
    TLCollectionDetailsField field;
    if (m_itemType == ProjectNodeType::Project) {
        table = TLCollectionDetailsInspectorFields::ProjectTable;
        field = TLCollectionDetailsInspectorFields::projectField(fieldId);
    } else if (m_itemType == ProjectNodeType::Context) {
        table = TLCollectionDetailsInspectorFields::ContextTable;
        field = TLCollectionDetailsInspectorFields::contextField(fieldId);
    } else {
        return;
    }
    if (!field.isKnown()) {
        qCWarning(lcInspectors) << "Details window: no field" << fieldId << "to write in" << table;
        return;
    }
    const QVariant bound = TLCollectionDetailsInspectorFields::boundValue(field, value);
    if (!bound.isValid()) {
        qCWarning(lcInspectors) << "Details window:" << fieldId << "takes a whole number, not" << value;
        return;
    }
    // Integers are stored, shown and refreshed in one spelling.
    const QString text = field.integer ? (bound.isNull() ? QStringLiteral("") : QString::number(bound.toInt())) : value;

    // The tree's copy and the field (written last: its value is the one
    // kept), or neither.
    bool treeWritten = false;
    const bool stored = m_model->changeAtOnce([&] {
        if (field.treeColumn >= 0) {
            if (!m_model->setData(row.siblingAtColumn(field.treeColumn), text, Qt::EditRole))
                return false;
            treeWritten = true;
        }
        return writeField(table, field, bound);
    });
    if (!stored) {
        // The tree may hold the value that was rolled back; the window shows
        // what is stored again, not the refused text.
        if (treeWritten) {
            if (m_itemType == ProjectNodeType::Project)
                m_model->reloadProjects();
            else
                m_model->reloadContexts();
        }
        const QModelIndex shown = currentRow();
        if (shown.isValid())
            displayItemFromIndex(shown);
        RefusedWriteNotice::tell(this);
        return;
    }
    if (m_itemType == ProjectNodeType::Project) {
        refreshProjectField(field, text);
        const QModelIndex shown = currentRow();
        Q_EMIT projectStatusChanged(shown, shown);
    }
}

bool TLCollectionDetailsInspector::writeField(const QString &table, const TLCollectionDetailsField &field,
                                              const QVariant &bound)
{
    // Table and column come from the fixed field lists, never from the view.
    const QString statement = QStringLiteral("update %1 set %2=? where uid=?").arg(table, field.column);
    if (!BWDBHelper::runWithSyncLog(BWDBHelper::masterDatabase(), statement, { bound, m_uid },
                                    QStringLiteral("UPDATE"), table, m_uid)) {
        qCWarning(lcInspectors) << "Details window: could not store" << field.column << "of" << m_uid;
        return false;
    }
    return true;
}

void TLCollectionDetailsInspector::refreshProjectField(const TLCollectionDetailsField &field, const QString &text)
{
    if (field.shownIn.isEmpty())
        return;
    if (field.isDate()) {
        m_view->publish(field.shownIn, BWHelper::storedToDisplayString(text));
        m_view->publish(field.shownInLocal, BWHelper::storedToLocalString(text));
    } else {
        m_view->publish(field.shownIn, text);
    }
}

void TLCollectionDetailsInspector::setContextModelNeedsRefreshWithType(const QString &contextType)
{
    auto *model = new ContextModel(BWDBHelper::masterDatabase(), m_uid, contextType, this, true);
    QPointer<ContextModel> replaced = m_contextModel;
    // Model and role are stored before the view sees the model: a view
    // that calls back while reacting finds them current.
    m_contextModel = model;
    m_contextType = contextType;
    m_view->publish(QStringLiteral("contextModel"), QVariant::fromValue<QObject *>(model));
    model->setNeedsRefresh();
    // The view has let go of the old model once the new one is published;
    // its delegates may still be on the stack.
    if (replaced && replaced != m_contextModel)
        replaced->deleteLater();
}

bool TLCollectionDetailsInspector::switchContextLink(int row)
{
    // Only the links of the project on show: after a row that could not be
    // read, or a fixed list, the list belongs to no project shown.
    if (!m_contextModel || m_uid.isEmpty() || m_uid != m_shownUid || m_itemType != ProjectNodeType::Project) {
        qCDebug(lcInspectors) << "Details window: no project on show to link a context to";
        return false;
    }
    return m_contextModel->switchSelectionOnItem(row);
}
