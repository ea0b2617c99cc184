#include "TLContextInspector.h"

#include "ActionModel.h"
#include "ContextModel.h"
#include "Logging.h"

#include <QSqlDatabase>

namespace {
const QString inputProperty = QStringLiteral("qtInputContext");
const QString typeProperty = QStringLiteral("qtInputContextType");
const QString modelProperty = QStringLiteral("contextModel");
} // namespace

TLContextInspector::TLContextInspector(QWidget *parent)
    : TLPickerPopOver(parent)
{
    createPropertiesView(QStringLiteral("TLContextPicker.qml"));
}

TLContextInspector::~TLContextInspector() = default;

QSize TLContextInspector::sizeForPopOver() const
{
    return QSize(250, 386);
}

void TLContextInspector::setModel(ActionModel *model)
{
    m_itemModel = model;
}

ActionModel *TLContextInspector::model() const
{
    return m_itemModel;
}

ContextModel *TLContextInspector::contextModel() const
{
    return m_contextModel;
}

void TLContextInspector::setSelectedUID(const QModelIndex &index, const QString &uid, const QString &contextType)
{
    m_uid = uid;
    m_contextType = contextType;
    setEditedIndex(index);
    loadValues();
}

void TLContextInspector::loadValues()
{
    LoadingScope loading(this);
    publish(inputProperty, QStringLiteral("-"));
    publish(QStringLiteral("qtWindowGotFocus"), 0);
    publish(inputProperty, QString());
    // The role gets no dummy: the view only learns of a different one.
    publish(typeProperty, m_contextType);
    invokeRootFunction("onPresetValuesCompleted");
    setContextModelNeedsRefreshWithType(m_contextType);
}

void TLContextInspector::initPropertiesForQML()
{
    LoadingScope loading(this);
    publishWindowProperties();
    publish(modelProperty, QString());
    publish(inputProperty, QString());
    publish(typeProperty, QString());
    TLPickerPopOver::initPropertiesForQML();
}

void TLContextInspector::setContextModelNeedsRefreshWithType(QString contextType)
{
    qCDebug(lcInspectors) << "void TLContextInspector::setContextModelNeedsRefreshWithType(QString)" << contextType;
    auto *fresh = new ContextModel(QSqlDatabase::database(QStringLiteral("MASTER"), true), m_uid, contextType, this);
    // Stored before it is published: a view reacting to the new list may
    // call back, even replace it, and must find this one as the current.
    QPointer<ContextModel> replaced = m_contextModel;
    m_contextModel = fresh;
    m_contextType = contextType;
    publish(modelProperty, QVariant::fromValue<QObject *>(fresh));
    fresh->setNeedsRefresh();
    // The view has let go of the old list once the new one is published.
    if (replaced && replaced != m_contextModel)
        replaced->deleteLater();
}

void TLContextInspector::contextAssignmentChanged(QString uid)
{
    qCDebug(lcInspectors) << "void TLContextInspector::contextAssignmentChanged(QString)" << uid;
    // The edited row may have gone with a reload of its list meanwhile.
    const QModelIndex edited = editedIndex();
    // The row's tokens are read again: the link was written past the item
    // model, which keeps what it painted last.
    if (m_itemModel)
        m_itemModel->forgetPaintValuesOf(m_uid);
    if (m_itemModel && edited.isValid() && edited.model() == m_itemModel)
        m_itemModel->notifyRowChanged(edited);
    Q_EMIT itemCountForContextUIDChanged(uid);
}
