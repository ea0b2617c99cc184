/*
 * Hosts a picker's declarative view and feeds it by named properties. Construction publishes the
 * starting values and then loads the file; after that, presets and activation changes go through
 * publish(). Every preset runs under a loading flag that derived pickers consult before writing a
 * value back. Showing publishes the direction first, and hiding returns the activation to the
 * owner.
 */
#include "TLPickerPopOver.h"

#include "BWDeclarativeView.h"
#include "Logging.h"

#include <QEvent>

TLPickerPopOver::TLPickerPopOver(QWidget *parent)
    : BWPopOver(parent)
{
}

TLPickerPopOver::~TLPickerPopOver()
{
    // Hidden without giving the activation back: the owner may be going too.
    setVisible(false);
}

void TLPickerPopOver::setOwnerWidget(QWidget *owner)
{
    m_owner = owner;
}

QSize TLPickerPopOver::sizeForPopOver() const
{
    return QSize(400, 255);
}

void TLPickerPopOver::show()
{
    publish(QStringLiteral("qtPickerDirection"), direction());
    setVisible(true);
}

void TLPickerPopOver::hide()
{
    // Pickers are closed whenever a list lays itself out; one that is not
    // shown must not take the activation from another window (a dialog).
    if (!isVisible())
        return;
    setVisible(false);
    if (m_owner)
        m_owner->activateWindow();
}

TLPickerPopOver::LoadingScope::LoadingScope(TLPickerPopOver *picker)
    : m_picker(picker)
    , m_wasLoading(picker->m_loading)
{
    picker->m_loading = true;
}

TLPickerPopOver::LoadingScope::~LoadingScope()
{
    // Restores the earlier value instead of false: an inner scope that saved true leaves the flag
    // raised, and the outermost one, which saved false, lowers it.
    m_picker->m_loading = m_wasLoading;
}

void TLPickerPopOver::createPropertiesView(const QString &fileName)
{
    m_view = new BWDeclarativeView;
    // Published before loadFile(), so that the file's bindings find these names when they are
    // first evaluated. The virtual call needs the derived constructor to be running already.
    initPropertiesForQML();
    m_view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    resize(sizeForPopOver());
    m_view->fillHost(this);
    m_view->loadFile(fileName);

    BWDeclarativeView::dressHostWindow(this, Qt::ToolTip | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::ClickFocus);
}

void TLPickerPopOver::publishWindowProperties()
{
    publish(QStringLiteral("QtWindow"), QVariant::fromValue<QObject *>(window()));
    publish(QStringLiteral("QtHandler"), QVariant::fromValue<QObject *>(this));
    publish(QStringLiteral("qtWindowGotFocus"), 0);
}

void TLPickerPopOver::initPropertiesForQML()
{
    publishWindowProperties();
    publish(QStringLiteral("qtPickerDirection"), direction());
}

void TLPickerPopOver::publish(const QString &name, const QVariant &value)
{
    // The view is null until createPropertiesView() has made it; publishing before that does
    // nothing.
    if (m_view)
        m_view->publish(name, value);
}

void TLPickerPopOver::loadPreset(const QList<PresetValue> &values, const QList<const char *> &furtherRootFunctions)
{
    LoadingScope loading(this);
    for (const PresetValue &v : values)
        publish(v.property, v.dummy);
    publish(QStringLiteral("qtWindowGotFocus"), 0);
    for (const PresetValue &v : values)
        publish(v.property, v.value);
    // Still inside the loading scope, so call-backs made directly from these functions find
    // isLoading() true.
    invokeRootFunction("onPresetValuesCompleted");
    for (const char *name : furtherRootFunctions)
        invokeRootFunction(name);
}

bool TLPickerPopOver::invokeRootFunction(const char *name)
{
    return m_view && m_view->invokeRootFunction(name);
}

void TLPickerPopOver::changeEvent(QEvent *event)
{
    // Sent as the strings "1" and "0", whereas presets send the integer 0; a strict comparison in
    // the view tells them apart.
    if (event->type() == QEvent::ActivationChange)
        publish(QStringLiteral("qtWindowGotFocus"), isActiveWindow() ? QStringLiteral("1") : QStringLiteral("0"));
    BWPopOver::changeEvent(event);
}
