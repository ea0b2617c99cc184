/*
 * Wraps a Qt Quick view so that its hosts can publish values to a QML file, load it, call its
 * functions and hear about its size. Hosts publish first and load afterwards, so that the file
 * finds its names when its bindings are first worked out. Size changes of the root object and of
 * the view meet in rootSizeChanged, which reports a size once.
 */
#include "BWDeclarativeView.h"

#include "AppGlobals.h"
#include "Logging.h"

#include <QQmlContext>
#include <QQmlError>
#include <QQuickItem>
#include <QUrl>
#include <QVBoxLayout>

BWDeclarativeView::BWDeclarativeView(QWidget *parent)
    : QQuickWidget(parent)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setClearColor(Qt::transparent);
    setAutoFillBackground(false);
}

BWDeclarativeView::~BWDeclarativeView() = default;

QString BWDeclarativeView::filePath(const QString &fileName)
{
    return appDirPath() + QStringLiteral("/QML/") + fileName;
}

bool BWDeclarativeView::loadFile(const QString &fileName)
{
    const QString path = filePath(fileName);
    qCDebug(lcInspectors) << fileName << path;
    // A local file is loaded before setSource returns, so the errors and the root object can be
    // read straight after it.
    setSource(QUrl::fromLocalFile(path));
    const QList<QQmlError> errorList = errors();
    if (!errorList.isEmpty())
        qCDebug(lcInspectors) << "++++++++++++" << errorList.first().toString();
    // Each load makes a new root object, so its size signals have to be connected again.
    watchRootObject();
    return rootObject() != nullptr;
}

bool BWDeclarativeView::invokeRootFunction(const char *name)
{
    QQuickItem *root = rootObject();
    return root && QMetaObject::invokeMethod(root, name, Qt::AutoConnection);
}

void BWDeclarativeView::setTranslucent(bool translucent)
{
    setStyleSheet(translucent ? QStringLiteral("background:transparent") : QString());
    setAttribute(Qt::WA_TranslucentBackground, translucent);
}

// May also be called after loading: bindings that use the name are then worked out again.
void BWDeclarativeView::publish(const QString &name, const QVariant &value)
{
    rootContext()->setContextProperty(name, value);
}

QVariant BWDeclarativeView::published(const QString &name) const
{
    return rootContext()->contextProperty(name);
}

void BWDeclarativeView::dressHostWindow(QWidget *host, Qt::WindowFlags flags)
{
    host->setStyleSheet(QStringLiteral("background:transparent;"));
    host->setAttribute(Qt::WA_TranslucentBackground);
    host->setWindowFlags(flags);
}

void BWDeclarativeView::fillHost(QWidget *host)
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The layout makes the host the parent of the view, so the host frees it.
    layout->addWidget(this);
    host->setLayout(layout);
}

void BWDeclarativeView::watchRootObject()
{
    QQuickItem *root = rootObject();
    if (!root)
        return;
    connect(root, &QQuickItem::widthChanged, this, &BWDeclarativeView::rootSizeChanged, Qt::UniqueConnection);
    connect(root, &QQuickItem::heightChanged, this, &BWDeclarativeView::rootSizeChanged, Qt::UniqueConnection);
    // Reports the first size during loadFile itself, so a slot connected after loading does not
    // get that report.
    rootSizeChanged();
}

void BWDeclarativeView::resizeEvent(QResizeEvent *event)
{
    // The root follows the view in two steps (width, then height); report
    // the scene once, with both.
    m_resizing = true;
    QQuickWidget::resizeEvent(event);
    m_resizing = false;
    rootSizeChanged();
}

void BWDeclarativeView::rootSizeChanged()
{
    QQuickItem *root = rootObject();
    if (m_resizing || !root)
        return;
    // Sizes in the scene are fractions: 300.4 by 139.6 is reported as 300 by 140, and a change
    // that rounds to the same size is not reported again. The stored size starts as (-1, -1), so
    // even an empty scene is reported once.
    const QSize size(qRound(root->width()), qRound(root->height()));
    if (size == m_sceneSize)
        return;
    m_sceneSize = size;
    Q_EMIT sceneResized(size);
}
