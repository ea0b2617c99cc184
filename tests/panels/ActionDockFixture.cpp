/*
 * Builds item panels that record their rebuilds, clicks their controls and turns what they show
 * into values a test can compare. For rows sharing a panel, keepDatabase() comes first, then
 * panel(), and release() at the end.
 */
#include "ActionDockFixture.h"

#include "ActionModel.h"
#include "AppGlobals.h"
#include "BWActionBarButton.h"
#include "BWDBHelper.h"
#include "BWSegmentBarBase.h"
#include "BWTagLabel.h"
#include "ItemFixture.h"
#include "TLActionTreeWidget.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QIcon>
#include <QTest>

namespace ActionDockFixture {

RecordingPanel::RecordingPanel()
    : TLActionDockWidget(BWDBHelper::masterDatabase(), nullptr)
{
}

ActionModel *RecordingPanel::createItemModel(const QSqlDatabase &database, const ItemListRequest &request)
{
    ActionModel *model = TLActionDockWidget::createItemModel(database, request);
    // The tester is a child of the model, so it goes when the model does.
    new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
    requests.append(request);
    models.append(model);
    return model;
}

void useQmlBesideTests()
{
    setAppDirPath(QCoreApplication::applicationDirPath());
}

bool show(TLActionDockWidget *panel, const QSize &size)
{
    panel->resize(size);
    panel->show();
    return QTest::qWaitForWindowExposed(panel);
}

bool shown(const TLActionDockWidget &panel, const char *name)
{
    const QWidget *widget = panel.findChild<QWidget *>(QLatin1String(name));
    // An unknown name also gives false, so a misspelt part looks hidden.
    return widget && widget->isVisibleTo(&panel);
}

void clickSegment(BWSegmentBarBase *bar, int segment)
{
    const QPoint centre = bar->segmentRect(segment).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, centre);
}

void clickButton(BWActionBarButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

bool showsPixmap(const BWActionBarButton *button, const QString &resource)
{
    const QImage expected = QPixmap(resource).toImage();
    // A missing resource gives a null image, which would otherwise equal that of a button without
    // a picture.
    return !expected.isNull() && button->pixmap().toImage() == expected;
}

int badgeNumber(const QIcon &icon)
{
    if (icon.isNull())
        return -1;
    BWTagLabel painter(nullptr);
    // The style has to match the one the badge was painted with, or no number is found.
    painter.setTagStyle(2);
    const QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty())
        return -1;
    const QImage shown = icon.pixmap(sizes.first()).toImage();
    // Both come from the same painter: the same number gives the same picture.
    for (int number = 0; number < 200; ++number) {
        if (painter.badgePixmap(number, 0).toImage() == shown)
            return number;
    }
    // There is a picture, but none of 0 to 199 paints it.
    return -2;
}

bool SharedRows::keepDatabase(int backend, const QList<QByteArray> &readOnlyFunctions)
{
    const QByteArray function = QTest::currentTestFunction();
    const bool continues = function == m_lastFunction && backend == m_lastBackend;
    // Remembered before either return, so call this once per row: a second call would take the row
    // for its own continuation.
    m_lastFunction = function;
    m_lastBackend = backend;
    if (continues && readOnlyFunctions.contains(function))
        return true;
    reset();
    return false;
}

RecordingPanel *SharedRows::panel(int key)
{
    if (!m_panel || m_key != key) {
        m_panel = std::make_unique<RecordingPanel>();
        m_key = key;
    }
    // The models list is kept, so after reuse its indices no longer match those of requests.
    m_panel->requests.clear();
    return m_panel.get();
}

void SharedRows::release(RecordingPanel *&panel)
{
    // Call this before reset(), after which the shared panel is no longer recognised and would be
    // deleted twice.
    if (panel != m_panel.get())
        delete panel;
    panel = nullptr;
}

void SharedRows::reset()
{
    m_panel.reset();
    m_key = -1;
}

void releaseReplacedModels()
{
    // Carries out pending deleteLater() calls at once, without waiting for the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString shownTree(const TLActionDockWidget &panel)
{
    const QAbstractItemModel *model = panel.actionTree()->model();
    return model ? ItemFixture::treeText(*model) : QString();
}

}
