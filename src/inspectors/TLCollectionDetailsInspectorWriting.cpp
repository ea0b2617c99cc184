#include "TLCollectionDetailsInspector.h"

#include "BWDBHelper.h"
#include "BWDeclarativeView.h"
#include "BWHelper.h"
#include "ContextModel.h"
#include "Logging.h"
#include "ProjectModel.h"
#include "RefusedWriteNotice.h"
#include "LargeTextEditor.h"
#include "ModelSql.h"
#include "ShownText.h"
#include "TLCollectionDetailsInspectorFields.h"
#include "WindowWriteQueue.h"

#include <QPointer>
#include <QSqlQuery>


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
    // A field shown shortened is written only from its own window, whole.
    if (m_shortenedFields.contains(fieldId)) {
        qCWarning(lcInspectors) << "Details window:" << fieldId << "is shown shortened and is not written from it";
        return;
    }
    if (!storeField(m_itemType, m_uid, fieldId, value))
        RefusedWriteNotice::tell(this);
}

bool TLCollectionDetailsInspector::storeField(const QString &type, const QString &uid, const QString &fieldId,
                                              const QString &value)
{
    const QModelIndex row = m_model ? m_model->indexForUID(uid) : QModelIndex();
    if (!row.isValid() || row.siblingAtColumn(ProjectColumn::Type).data().toString() != type)
        return false;
    QString table;
    TLCollectionDetailsField field;
    if (type == ProjectNodeType::Project) {
        table = TLCollectionDetailsInspectorFields::ProjectTable;
        field = TLCollectionDetailsInspectorFields::projectField(fieldId);
    } else if (type == ProjectNodeType::Context) {
        table = TLCollectionDetailsInspectorFields::ContextTable;
        field = TLCollectionDetailsInspectorFields::contextField(fieldId);
    } else {
        return false;
    }
    if (!field.isKnown()) {
        qCWarning(lcInspectors) << "Details window: no field" << fieldId << "to write in" << table;
        return true;
    }
    const QVariant bound = TLCollectionDetailsInspectorFields::boundValue(field, value);
    if (!bound.isValid()) {
        qCWarning(lcInspectors) << "Details window:" << fieldId << "takes a whole number, not" << value;
        return true;
    }
    // Integers are stored, shown and refreshed in one spelling.
    const QString text = field.integer ? (bound.isNull() ? QStringLiteral("") : QString::number(bound.toInt())) : value;
    const bool shown = uid == m_uid && uid == m_shownUid && type == m_itemType;

    const QSqlDatabase db = BWDBHelper::masterDatabase();
    bool treeWritten = false;
    if (WindowWriteQueue::wouldWait(db)) {
        // The tree's copy goes to the queue itself, the field after it.
        if (field.treeColumn >= 0 && !m_model->setData(row.siblingAtColumn(field.treeColumn), text, Qt::EditRole))
            return false;
        const QPointer<TLCollectionDetailsInspector> self(this);
        WindowWriteQueue::post(
            db, uid, [table, field, bound, uid](QSqlDatabase &queued) { return writeField(queued, table, field, bound, uid); },
            this, [self, type, uid](bool written) {
                if (!written && self)
                    self->showStoredAgain(type, uid, true);
            });
    } else {
        // The tree's copy and the field (written last: its value is the one
        // kept), or neither.
        const bool stored = m_model->changeAtOnce([&] {
            if (field.treeColumn >= 0) {
                if (!m_model->setData(row.siblingAtColumn(field.treeColumn), text, Qt::EditRole))
                    return false;
                treeWritten = true;
            }
            return writeField(db, table, field, bound, uid);
        });
        if (!stored) {
            showStoredAgain(type, uid, treeWritten);
            return false;
        }
    }
    if (shown && type == ProjectNodeType::Project) {
        refreshProjectField(field, text);
        const QModelIndex again = currentRow();
        Q_EMIT projectStatusChanged(again, again);
    } else if (type == ProjectNodeType::Project) {
        const QModelIndex written = m_model->indexForUID(uid);
        Q_EMIT projectStatusChanged(written, written);
    }
    return true;
}

bool TLCollectionDetailsInspector::writeField(const QSqlDatabase &db, const QString &table,
                                              const TLCollectionDetailsField &field, const QVariant &bound,
                                              const QString &uid)
{
    // Table and column come from the fixed field lists, never from the view.
    const QString statement = QStringLiteral("update %1 set %2=? where uid=?").arg(table, field.column);
    // A row deleted behind the window's back (a partner's sync) is refused:
    // an UPDATE logged for it would reach the partners.
    if (!BWDBHelper::runWithSyncLog(db, statement, { bound, uid }, QStringLiteral("UPDATE"), table, uid,
                                    BWDBHelper::SyncLogRule::RowRequired)) {
        qCWarning(lcInspectors) << "Details window: could not store" << field.column << "of" << uid;
        return false;
    }
    return true;
}

void TLCollectionDetailsInspector::showStoredAgain(const QString &type, const QString &uid, bool treeWritten)
{
    const bool project = type == ProjectNodeType::Project;
    const QString table =
        project ? TLCollectionDetailsInspectorFields::ProjectTable : TLCollectionDetailsInspectorFields::ContextTable;
    const bool gone = !ModelSql::storedUids(BWDBHelper::masterDatabase(), table, { uid }).contains(uid);
    const bool onShow = uid == m_uid && uid == m_shownUid && type == m_itemType;
    // Nothing is stored of it any more: the window shows no row (and takes
    // no more edits of it) while the tree, read again below, lets it go.
    if (gone && onShow)
        display(QModelIndex(), QString(), QString());
    // The tree may hold the value that was rolled back, or a row that is
    // gone; the window shows what is stored again, not the refused text.
    if ((treeWritten || gone) && m_model) {
        if (project)
            m_model->reloadProjects();
        else
            m_model->reloadContexts();
    }
    const QModelIndex again = currentRow();
    if (!gone && onShow && again.isValid())
        displayItemFromIndex(again);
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

void TLCollectionDetailsInspector::editLongField(const QString &fieldId)
{
    if (!m_shortenedFields.contains(fieldId) || m_uid.isEmpty() || m_uid != m_shownUid)
        return;
    const bool project = m_itemType == ProjectNodeType::Project;
    if (!project && m_itemType != ProjectNodeType::Context)
        return;
    const TLCollectionDetailsField field = project ? TLCollectionDetailsInspectorFields::projectField(fieldId)
                                                   : TLCollectionDetailsInspectorFields::contextField(fieldId);
    if (!field.isKnown())
        return;
    const QString table =
        project ? TLCollectionDetailsInspectorFields::ProjectTable : TLCollectionDetailsInspectorFields::ContextTable;
    // The whole value as stored now; table and column from the fixed lists.
    QSqlQuery q(BWDBHelper::masterDatabase());
    q.setForwardOnly(true);
    if (!BWDBHelper::exec(q, QStringLiteral("select %1 from %2 where uid=?").arg(field.column, table), { m_uid })
        || !q.next()) {
        qCWarning(lcInspectors) << "Details window: could not read" << fieldId << "of" << m_uid;
        return;
    }
    const QString value = q.value(0).isNull() ? QStringLiteral("") : q.value(0).toString();
    const QString type = m_itemType;
    const QString uid = m_uid;
    const QPointer<TLCollectionDetailsInspector> self(this);
    const auto write = [self, type, uid, fieldId](const QString &edited) -> QString {
        if (!self)
            return tr("the details window is gone.");
        if (!self->storeField(type, uid, fieldId, edited))
            return tr("the database did not take it.");
        // The window shows the new value, whole or shortened.
        const QModelIndex row = self->currentRow();
        if (self->m_uid == uid && self->isVisible() && row.isValid())
            self->displayItemFromIndex(row);
        return QString();
    };
    const QString what = project ? tr("project") : tr("context");
    LargeTextEditor::open(m_mainWindow ? m_mainWindow.data() : this, QStringLiteral("details/%1/%2").arg(uid, fieldId),
                          tr("A field of a %1").arg(what),
                          tr("This field of the %1 is too long to edit in the details window (%2). It is edited "
                             "here; Save writes it back whole.")
                              .arg(what, ShownText::lengthText(value)),
                          value, write);
}
