#include "TLProtectionLevelInspector.h"

#include "Logging.h"

#include <QLineEdit>

namespace {
const QString levelProperty = QStringLiteral("qtProtectionLevel");
}

TLProtectionLevelInspector::TLProtectionLevelInspector(QWidget *parent)
    : TLPickerPopOver(parent)
{
    createPropertiesView(QStringLiteral("TLProtectionLevelPicker.qml"));
}

TLProtectionLevelInspector::~TLProtectionLevelInspector() = default;

QSize TLProtectionLevelInspector::sizeForPopOver() const
{
    return QSize(360, 96);
}

void TLProtectionLevelInspector::setLineEdit(QLineEdit *edit)
{
    m_lineEdit = edit;
}

void TLProtectionLevelInspector::setSelectedProtectionLevel(const QModelIndex &index, int level)
{
    m_level = level;
    setEditedIndex(index);
    loadValues();
}

void TLProtectionLevelInspector::loadValues()
{
    loadPreset({ { levelProperty, -1, m_level } });
}

void TLProtectionLevelInspector::initPropertiesForQML()
{
    // The direction is first published by show(): the base is not run here.
    LoadingScope loading(this);
    publishWindowProperties();
    publish(levelProperty, QString());
}

void TLProtectionLevelInspector::protectionLevelSelected(int level)
{
    qCDebug(lcInspectors) << "void TLProtectionLevelInspector::protectionLevelSelected(int)" << level;
    // Items carry the levels 0 to 5 only; anything else would hide the item
    // behind a level no password opens.
    if (level < 0 || level > 5) {
        qCDebug(lcInspectors) << "protection level out of range, ignored:" << level;
        return;
    }
    if (m_lineEdit && !isLoading())
        m_lineEdit->setText(QString::number(level));
    Q_EMIT protectionLevelChanged();
}
