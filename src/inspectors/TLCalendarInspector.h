#pragma once

#include "TLPickerPopOver.h"

#include <QPointer>
#include <QString>

class QLineEdit;

// The date picker of the item editor: shows an item's review, start and due
// dates, and writes each date the user picks into one of three line edits
// of the editor.
class TLCalendarInspector : public TLPickerPopOver
{
    Q_OBJECT
public:
    explicit TLCalendarInspector(QWidget *parent = nullptr);
    ~TLCalendarInspector() override;

    // The editor's review, start and due fields, in this order; not owned.
    void setLineEdits(QLineEdit *reviewEdit, QLineEdit *startEdit, QLineEdit *dueEdit);
    // Presets the picker with the row's dates in the stored form (or empty).
    void setSelectedDates(const QModelIndex &index, const QString &dts1, const QString &dts2,
                          const QString &dts3);
    // Publishes the kept dates; the view is asked to select the next review
    // date only when the preset is for another row.
    void loadValues(bool anotherRow);

Q_SIGNALS:
    // The stored text of a picked review date, sent before the review field
    // gets its display form (which carries a two-digit year).
    void reviewDateSelected(const QString &stored);

public Q_SLOTS:
    void dateSelected(const QString &sqldts);
    void startDateSelected(const QString &sqldts);
    void dueDateSelected(const QString &sqldts);

protected:
    void initPropertiesForQML() override;

private:
    bool isAnotherRow(const QModelIndex &index) const;
    bool acceptsCallBack(const QLineEdit *edit) const;

    QPointer<QLineEdit> m_reviewEdit;
    QPointer<QLineEdit> m_startEdit;
    QPointer<QLineEdit> m_dueEdit;
    QString m_dts1;
    QString m_dts2;
    QString m_dts3;
};
