/*
 * Carries three stored dates between one row of the item editor and a date picker view.
 * setSelectedDates keeps the texts and the index, and loadValues hands them to the view in local
 * time. Picks come back through the three slots, which write into the line edits given to
 * setLineEdits. A pick is dropped while isLoading() holds or when its edit is missing.
 */
#include "TLCalendarInspector.h"

#include "BWHelper.h"
#include "Logging.h"

#include <QLineEdit>

namespace {
const QString dts1Property = QStringLiteral("qtSqlDTS1");
const QString dts2Property = QStringLiteral("qtSqlDTS2");
const QString dts3Property = QStringLiteral("qtSqlDTS3");
}

TLCalendarInspector::TLCalendarInspector(QWidget *parent)
    : TLPickerPopOver(parent)
{
    createPropertiesView(QStringLiteral("TLCalendarPicker.qml"));
}

TLCalendarInspector::~TLCalendarInspector() = default;

void TLCalendarInspector::setLineEdits(QLineEdit *reviewEdit, QLineEdit *startEdit, QLineEdit *dueEdit)
{
    m_reviewEdit = reviewEdit;
    m_startEdit = startEdit;
    m_dueEdit = dueEdit;
}

// The column is not compared: going from column 0 to column 3 of one row still counts as the same
// row.
bool TLCalendarInspector::isAnotherRow(const QModelIndex &index) const
{
    const QModelIndex kept = editedIndex();
    // Every reload builds a new item model, so the same row number in
    // another model is another item.
    return index.model() != kept.model() || index.parent() != kept.parent() || index.row() != kept.row();
}

void TLCalendarInspector::setSelectedDates(const QModelIndex &index, const QString &dts1, const QString &dts2,
                                           const QString &dts3)
{
    // Compared before setEditedIndex replaces the kept index; afterwards the two would be equal
    // and no row would count as another one.
    const bool anotherRow = isAnotherRow(index);
    m_dts1 = dts1;
    m_dts2 = dts2;
    m_dts3 = dts3;
    setEditedIndex(index);
    loadValues(anotherRow);
}

void TLCalendarInspector::loadValues(bool anotherRow)
{
    const QString dummy = QStringLiteral("-");
    QList<const char *> further;
    if (anotherRow)
        further << "selectNextReviewDate";
    loadPreset({ { dts1Property, dummy, BWHelper::storedToLocalString(m_dts1) },
                 { dts2Property, dummy, BWHelper::storedToLocalString(m_dts2) },
                 { dts3Property, dummy, BWHelper::storedToLocalString(m_dts3) } },
               further);
}

void TLCalendarInspector::initPropertiesForQML()
{
    LoadingScope loading(this);
    publishWindowProperties();
    publish(dts1Property, QString());
    publish(dts2Property, QString());
    publish(dts3Property, QString());
    TLPickerPopOver::initPropertiesForQML();
}

// The edits are held by QPointer, so an edit destroyed with its editor reads as null here and its
// pick is ignored.
bool TLCalendarInspector::acceptsCallBack(const QLineEdit *edit) const
{
    return edit && !isLoading();
}

void TLCalendarInspector::dateSelected(const QString &sqldts)
{
    qCDebug(lcInspectors) << "void TLCalendarInspector::dateSelected(QString)" << sqldts;
    if (acceptsCallBack(m_reviewEdit)) {
        Q_EMIT reviewDateSelected(sqldts);
        // The start and due edits take the picked text unchanged. This one takes the display form,
        // so listeners that need the stored text get it from the signal.
        m_reviewEdit->setText(BWHelper::storedToDisplayString(sqldts));
    }
}

void TLCalendarInspector::startDateSelected(const QString &sqldts)
{
    qCDebug(lcInspectors) << "void TLCalendarInspector::startDateSelected(QString)" << sqldts;
    if (acceptsCallBack(m_startEdit))
        m_startEdit->setText(sqldts);
}

void TLCalendarInspector::dueDateSelected(const QString &sqldts)
{
    qCDebug(lcInspectors) << "void TLCalendarInspector::dueDateSelected(QString)" << sqldts;
    if (acceptsCallBack(m_dueEdit))
        m_dueEdit->setText(sqldts);
}
