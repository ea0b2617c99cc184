/*
 * Builds the details window around its declarative view and handles showing, hiding, dragging and
 * stored geometry. The constructor creates the view with a starting value for each property, then
 * restores the geometry. Two rows are kept apart: the selected index is the row chosen last, while
 * the current index and m_uid name the row whose fields were last read. show() connects the view's
 * root object and then displays the selection, so that the signals sent during loading reach the
 * view.
 */
#include "TLCollectionDetailsInspector.h"

#include "BWDeclarativeView.h"
#include "BWHelper.h"
#include "ContextModel.h"
#include "Logging.h"
#include "ProjectModel.h"
#include "ScreenPlacement.h"

#include <QCloseEvent>
#include <QQuickItem>
#include <QSettings>

namespace {

const QString kGeometryKey = QStringLiteral("CollectionDetailsInspector/geometry");
const QSize kShownSize(560, 435);
const QPoint kFirstPosition(20, 80);

QSettings settingsStore()
{
    // QSettings cannot be copied. Returning the temporary directly works because it is constructed
    // in the caller's variable, so this has to stay a single return expression.
    return QSettings(QStringLiteral("brindleworks"), QStringLiteral("Tessaly"));
}

} // namespace

TLCollectionDetailsInspector::TLCollectionDetailsInspector(QWidget *parent)
    : QWidget(parent)
{
    createPropertiesView();
    readSettings();
}

TLCollectionDetailsInspector::~TLCollectionDetailsInspector() = default;

void TLCollectionDetailsInspector::setModel(ProjectModel *model)
{
    // Persistent indexes follow changes within their own model, so the same model needs no new
    // lookup.
    if (model == m_model)
        return;
    m_model = model;
    // The kept rows belong to the model handed over before; take the same
    // rows of the new one, by uid.
    auto sameRowIn = [model](const QPersistentModelIndex &kept, const QString &uid) -> QModelIndex {
        // Without a model or a uid there is nothing to look for, and the kept index becomes
        // invalid.
        if (!model || uid.isEmpty())
            return QModelIndex();
        // loadItemFromIndex may have stored an index of the new model before this call; such an
        // index is kept as it is.
        if (kept.isValid() && kept.model() == model)
            return kept;
        return model->indexForUID(uid);
    };
    // The selection's uid is read through the old index. If the old model is already destroyed,
    // that index is invalid, the uid is empty and the selection ends up as no row. The loaded row
    // can still be found then, because m_uid is kept separately.
    const QString selectedUID = QModelIndex(m_selectedIndex).siblingAtColumn(ProjectColumn::Uid).data().toString();
    m_selectedIndex = sameRowIn(m_selectedIndex, selectedUID);
    m_currentIndex = sameRowIn(m_currentIndex, m_uid);
}

ProjectModel *TLCollectionDetailsInspector::model() const
{
    return m_model;
}

ContextModel *TLCollectionDetailsInspector::contextModel() const
{
    return m_contextModel;
}

void TLCollectionDetailsInspector::setMainWindow(QWidget *window)
{
    m_mainWindow = window;
}

void TLCollectionDetailsInspector::createPropertiesView()
{
    // isLoading() reports true from here until the file is loaded and the window is dressed.
    m_loading = true;
    m_view = new BWDeclarativeView;
    // Everything the QML file refers to is published before loadFile: its bindings are evaluated
    // while it loads, and a name missing then would be undefined.
    m_view->publish(QStringLiteral("QtWindow"), QVariant::fromValue<QObject *>(window()));
    m_view->publish(QStringLiteral("QtHandler"), QVariant::fromValue<QObject *>(this));

    const QString empty = QStringLiteral("");
    m_view->publish(QStringLiteral("contextModel"), empty);
    m_view->publish(QStringLiteral("qtInputTitle"), QStringLiteral("untitled"));
    m_view->publish(QStringLiteral("qtWindowGotFocus"), QStringLiteral("0"));
    m_view->publish(QStringLiteral("qtPlatformID"), QStringLiteral("WIN"));
    for (const char *name : { "qtItemType", "qtItemUID", "qtInputFolderType", "qtInputFolderFlagged",
                              "qtInputTrafficLight", "qtInputDTSActivity", "qtInputDTSStart",
                              "qtInputDTSStartSQLDate", "qtInputDTSDue", "qtInputDTSDueSQLDate",
                              "qtInputDefaultItemPriority", "qtInputDefaultItemType" })
        m_view->publish(QLatin1String(name), empty);
    // These two start with the types loadProject publishes later, a number and a list of field
    // ids, so the view does not meet a text here first.
    m_view->publish(QStringLiteral("qtInputDefaultItemSecurity"), 0);
    m_view->publish(QStringLiteral("qtShortenedFields"), QStringList());
    for (const char *name : { "qtInputDefaultContext", "qtInputRACIResponsible", "qtInputRACIAccountible",
                              "qtInputRACIConsulted", "qtInputRACIInformed", "qtInputContactName",
                              "qtInputContactEmail", "qtInputContactPhone", "qtInputContactOrganization",
                              "qtInputContactDivision", "qtInputLocationName", "qtInputLocationStreet",
                              "qtInputLocationCity", "qtInputLocationZIP", "qtInputLocationCountry" })
        m_view->publish(QLatin1String(name), empty);

    // The root item takes the size of the view, so the QML layout follows the window and not the
    // other way round.
    m_view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_view->fillHost(this);
    m_view->loadFile(QStringLiteral("TLCollectionDetailsInspector.qml"));

    // The view itself is frameless and clears to transparent already.
    BWDeclarativeView::dressHostWindow(this, Qt::Tool | Qt::FramelessWindowHint);
    connect(m_view, &BWDeclarativeView::sceneResized, this, &TLCollectionDetailsInspector::Resize);

    m_uid = QString();
    m_loading = false;
}

// m_uid stays empty until a project or context has been read, and before that an open field has no
// row to be written to.
void TLCollectionDetailsInspector::commitOpenField()
{
    if (m_view && !m_uid.isEmpty())
        m_view->invokeRootFunction("commitEditing");
}

void TLCollectionDetailsInspector::readSettings()
{
    const QSettings settings = settingsStore();
    // With no stored geometry, as on a first start, the window is only moved, to (20, 80); its
    // size comes from show().
    if (settings.contains(kGeometryKey))
        restoreGeometry(settings.value(kGeometryKey).toByteArray());
    else
        move(kFirstPosition);
}

void TLCollectionDetailsInspector::writeSettings()
{
    QSettings settings = settingsStore();
    settings.setValue(kGeometryKey, saveGeometry());
}

// QWidget::show is not virtual, so a call through a QWidget pointer skips these steps and merely
// makes the window visible. The same holds for hide().
void TLCollectionDetailsInspector::show()
{
    // The size is set anew on each show and overrides the one readSettings restored. It comes
    // before keepOnScreen, which has to judge the window by its final size.
    resize(kShownSize);
    ScreenPlacement::keepOnScreen(this);
    setVisible(true);
    connectRootObject();
    // While the window was hidden, loadItemFromIndex only stored the index, so the reading is
    // caught up here.
    displayItemFromIndex(m_selectedIndex);
}

void TLCollectionDetailsInspector::connectRootObject()
{
    // Without a root object the flag stays false and the next show tries again. Once connected,
    // the flag prevents second connections, which would run each function twice per signal.
    QQuickItem *root = m_view->rootObject();
    if (m_rootConnected || !root)
        return;
    m_rootConnected = true;
    // The root object's functions and signal are known by name only.
    connect(this, SIGNAL(itemTypeChanged()), root, SLOT(updatePanelSelection()));
    connect(this, SIGNAL(activateFirstInputOnPanel()), root, SLOT(activateFirstInputOnPanel()));
    connect(this, SIGNAL(loadItemStarting()), root, SLOT(loadItemStarting()));
    connect(root, SIGNAL(contextAssignmentChanged()), this, SLOT(contextAssignmentChanged()));
}

void TLCollectionDetailsInspector::hide()
{
    setVisible(false);
    // The main window is held by QPointer and may have been destroyed before this one hides.
    if (m_mainWindow)
        m_mainWindow->activateWindow();
}

void TLCollectionDetailsInspector::CloseButtonClicked()
{
    hide();
}

void TLCollectionDetailsInspector::Resize(const QSize &size)
{
    qCDebug(lcInspectors) << "TLCollectionDetailsInspector::Resize" << size.width() << size.height();
}

void TLCollectionDetailsInspector::ReviewDataChanged()
{
    qCDebug(lcInspectors) << "TLCollectionDetailsInspector::ReviewDataChanged"
                          << m_view->published(QStringLiteral("qtInputRACIResponsible")).toString();
}

void TLCollectionDetailsInspector::setWindowTitle(const QString &title)
{
    qCDebug(lcInspectors) << "previous title:" << m_view->published(QStringLiteral("qtInputTitle")).toString();
    m_view->publish(QStringLiteral("qtInputTitle"), title);
}

QString TLCollectionDetailsInspector::storedDateTimeForInput(const QString &typed) const
{
    // Outer blanks are dropped and inner runs reduced to one before parsing: "  2024-01-05   10:00
    // " is parsed as "2024-01-05 10:00".
    return BWHelper::normalizeDateTimeInput(typed.simplified());
}

void TLCollectionDetailsInspector::startMoveTrigger(int x, int y)
{
    m_drag.start(x, y);
}

void TLCollectionDetailsInspector::moveTrigger(int x, int y)
{
    qCDebug(lcInspectors) << "TLCollectionDetailsInspector::moveTrigger" << x << y;
    m_drag.move(window(), x, y);
}

void TLCollectionDetailsInspector::closeEvent(QCloseEvent *event)
{
    writeSettings();
    event->accept();
}

void TLCollectionDetailsInspector::changeEvent(QEvent *event)
{
    // This event arrives both when the window gains and when it loses activation, so the new state
    // has to be asked for. The view gets it as the text "1" or "0".
    if (event->type() == QEvent::ActivationChange)
        m_view->publish(QStringLiteral("qtWindowGotFocus"), isActiveWindow() ? QStringLiteral("1") : QStringLiteral("0"));
    QWidget::changeEvent(event);
}
