/*
 * Opens one row editor through the delegate and gives tests access to its fields. The path starts
 * at open, which fetches the model, created on first use, and keeps the index and the widget;
 * commit writes back with both. The field lookups search below the editor and give null while
 * there is none. After startOver the next open builds a new model, while host and delegate stay
 * the same.
 */
#include "ItemEditorFixture.h"

#include "BWActionBarButton.h"
#include "BWDBHelper.h"
#include "BWTokenizedLineEdit.h"
#include "FontWeight.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

ItemEditorFixture::ItemEditorFixture()
    : m_host(std::make_unique<QWidget>())
{
    m_host->resize(700, 400);
    m_host->show();
    m_host->activateWindow();
    // Focus checks need the active window; the tests check focus themselves.
    m_windowActive = QTest::qWaitForWindowActive(m_host.get());
    // Like the item tree: the summary labels follow the hidden fields.
    QObject::connect(&m_delegate, &TLActionDetailsViewDelegate::updateCalculationsRequested, m_host.get(),
                     [this] { m_delegate.updateCalculations(m_editor); });
}

ItemEditorFixture::~ItemEditorFixture()
{
    // Deleted here while the model still exists. Members are destroyed in reverse order, so an
    // editor left to the host would outlive the model.
    delete m_editor;
}

ActionModel &ItemEditorFixture::model()
{
    if (!m_model)
        reloadModel();
    return *m_model;
}

// The tester goes before the model it watches. Indexes of the old model end with it, so open has
// to run again before commit.
void ItemEditorFixture::reloadModel()
{
    m_tester.reset();
    m_model = std::make_unique<ActionModel>(BWDBHelper::masterDatabase(), QStringLiteral("P"), ActionModelListMode,
                                            QString(), QDateTime(), QDateTime(), 7, 1, 0, QString(), QString(), 4, 5);
    m_tester = std::make_unique<QAbstractItemModelTester>(m_model.get(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
}

// Does not create the model: before the first call of model, reloadModel or open, every uid gives
// an invalid index.
QModelIndex ItemEditorFixture::indexOf(const QString &uid) const
{
    return m_model ? m_model->indexForUID(uid) : QModelIndex();
}

QStyleOptionViewItem ItemEditorFixture::option(int width) const
{
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, width, 280);
    return option;
}

QWidget *ItemEditorFixture::open(const QString &uid, int width, bool fillAndPlace)
{
    m_index = model().indexForUID(uid);
    m_editor = m_delegate.createEditor(m_host.get(), option(width), m_index);
    if (fillAndPlace) {
        m_delegate.updateEditorGeometry(m_editor, option(width), m_index);
        m_delegate.setEditorData(m_editor, m_index);
    }
    m_editor->show();
    return m_editor;
}

void ItemEditorFixture::commit()
{
    m_delegate.setModelData(m_editor, m_model.get(), m_index);
}

void ItemEditorFixture::startOver()
{
    m_delegate.closeAllPickers();
    // The QPointer turns null here, so later lookups return null and the destructor deletes
    // nothing twice.
    delete m_editor;
    m_index = QModelIndex();
    m_tester.reset();
    m_model.reset();
    // Objects handed to deleteLater would otherwise wait for an event loop and live on into the
    // next row of the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QLineEdit *ItemEditorFixture::field(const QString &name) const
{
    return m_editor ? m_editor->findChild<QLineEdit *>(name) : nullptr;
}

QLabel *ItemEditorFixture::label(const QString &name) const
{
    return m_editor ? m_editor->findChild<QLabel *>(name) : nullptr;
}

QTextEdit *ItemEditorFixture::comment() const
{
    return m_editor ? m_editor->findChild<QTextEdit *>(QStringLiteral("commentTextEdit")) : nullptr;
}

BWTokenizedLineEdit *ItemEditorFixture::contexts() const
{
    return m_editor ? m_editor->findChild<BWTokenizedLineEdit *>(QStringLiteral("contextLineEdit")) : nullptr;
}

BWActionBarButton *ItemEditorFixture::button(const QString &name) const
{
    return m_editor ? m_editor->findChild<BWActionBarButton *>(name) : nullptr;
}

int ItemEditorFixture::commentBoxHeight(const QString &comment, int width)
{
    const QFontMetrics metrics(FontWeight::arial(8, 50));
    // At a row width of 600 the text wraps at 406 pixels; the appended "xxx" line is the spare
    // one.
    const QRect box = metrics.boundingRect(QRect(40, 35, width - 194, 380),
                                           Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                                           comment + QStringLiteral("\nxxx"));
    return qMin(box.height(), 225);
}
