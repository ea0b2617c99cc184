#pragma once

#include "TLPickerPopOver.h"

#include <QPointer>

class QLineEdit;

// Chooses the edited item's protection level (0 "Unclassified" to 5 "Top
// Secret") and writes it into the editor's hidden level field.
class TLProtectionLevelInspector : public TLPickerPopOver
{
    Q_OBJECT
public:
    explicit TLProtectionLevelInspector(QWidget *parent = nullptr);
    ~TLProtectionLevelInspector() override;

    void setLineEdit(QLineEdit *edit);
    void setSelectedProtectionLevel(const QModelIndex &index, int level);
    void loadValues();

    QSize sizeForPopOver() const override;

Q_SIGNALS:
    void protectionLevelChanged();

public Q_SLOTS:
    void protectionLevelSelected(int level);

protected:
    void initPropertiesForQML() override;

private:
    QPointer<QLineEdit> m_lineEdit;
    int m_level = 0;
};
