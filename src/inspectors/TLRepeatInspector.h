#pragma once

#include "TLPickerPopOver.h"

#include <QPointer>
#include <QString>

class QLineEdit;

// Composes the edited item's repeat string and writes it into the editor's
// hidden repeat field.
class TLRepeatInspector : public TLPickerPopOver
{
    Q_OBJECT
public:
    explicit TLRepeatInspector(QWidget *parent = nullptr);
    ~TLRepeatInspector() override;

    void setLineEdit(QLineEdit *edit);
    void setSelectedRepeatString(const QModelIndex &index, const QString &repeatString);
    void loadValues();

    QSize sizeForPopOver() const override;

    // The empty text (no repeat) or a whole rule: a kind letter, an interval
    // from 01 to 99 and every field of its kind in range.
    static bool isWritableRepeatString(const QString &repeatString);

public Q_SLOTS:
    void repeatStringUpdated(const QString &repeatString);

protected:
    void initPropertiesForQML() override;

private:
    QPointer<QLineEdit> m_lineEdit;
    QString m_repeatString = QStringLiteral("0");
};
