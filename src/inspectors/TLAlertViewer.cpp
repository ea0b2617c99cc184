/*
 * Hosts AlertViewer.qml in a frameless window and feeds it two texts through context properties.
 * The view is built once, in the constructor; each alert then replaces the texts and shows the
 * same window again, so a new alert takes the place of the one before. The QML file calls back
 * through QtHandler, which is how the drag slots are reached.
 */
#include "TLAlertViewer.h"

#include "BWDeclarativeView.h"
#include "Logging.h"
#include "MakerSite.h"

TLAlertViewer::TLAlertViewer(QWidget *parent)
    : QMainWindow(parent)
{
    createPropertiesView();
}

TLAlertViewer::~TLAlertViewer() = default;

void TLAlertViewer::createPropertiesView()
{
    m_view = new BWDeclarativeView;
    m_view->publish(QStringLiteral("qtAlertTitle"), tr("Alert"));
    // Always replaced before the window first shows.
    m_view->publish(QStringLiteral("qtAlertMessage"), MakerSite::productPage());
    // The file gets the window and this object as plain QObjects and reaches their slots by name,
    // so renaming a slot breaks the file without a compile error.
    m_view->publish(QStringLiteral("QtWindow"), QVariant::fromValue<QObject *>(window()));
    m_view->publish(QStringLiteral("QtHandler"), QVariant::fromValue<QObject *>(this));

    m_view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    resize(300, 140);
    setCentralWidget(m_view);
    m_view->loadFile(QStringLiteral("AlertViewer.qml"));

    m_view->setTranslucent(true);
    BWDeclarativeView::dressHostWindow(this, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    connect(m_view, &BWDeclarativeView::sceneResized, this, &TLAlertViewer::Resize);
}

void TLAlertViewer::showAlertWithMessage(const QString &title, const QString &message)
{
    qCDebug(lcInspectors) << "void TLAlertViewer::showAlertWithMessage(QString,QString)" << title;
    // Both texts are set before the window is shown, so the previous alert does not flash up.
    m_view->publish(QStringLiteral("qtAlertTitle"), title);
    m_view->publish(QStringLiteral("qtAlertMessage"), message);
    setVisible(true);
}

void TLAlertViewer::Resize(QSize size)
{
    qCDebug(lcInspectors) << "void TLAlertViewer::Resize(QSize)" << size.width() << size.height();
}

void TLAlertViewer::startMoveTrigger(int x, int y)
{
    m_drag.start(x, y);
}

void TLAlertViewer::moveTrigger(int x, int y)
{
    qCDebug(lcInspectors) << "void TLAlertViewer::moveTrigger(int,int)" << x << y;
    m_drag.move(window(), x, y);
}
