/*
 * Shows a repeat string in the picker and carries the user's choice back to a line edit. A preset
 * stores the string and publishes it; the view answers through repeatStringUpdated(), which lets
 * only well-formed strings reach the editor. The stored string is not changed by that answer, so
 * loadValues() alone shows the last preset again.
 */
#include "TLRepeatInspector.h"

#include "Logging.h"
#include "RepeatRule.h"

#include <QLineEdit>

namespace {
const QString repeatProperty = QStringLiteral("qtInputDTSRepeat");

// Characters counted from 1, as the repeat string is described.
bool digitsAt(const QString &text, int position, int length)
{
    // Position 7 with length 2 needs at least 8 characters; a shorter text fails here before at()
    // can read past its end.
    if (position - 1 + length > text.size())
        return false;
    for (int i = position - 1; i < position - 1 + length; ++i) {
        // Compared with ASCII digits, because QChar::isDigit() would also accept the digits of
        // other scripts.
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    }
    return true;
}

// Day of the month (0-based) with ordinal 0, else a weekday (Sunday 0 or 7).
bool dayFieldInRange(const RepeatRule &rule)
{
    return rule.ordinal == 0 ? rule.dayField <= 30 : rule.dayField <= 7;
}
} // namespace

TLRepeatInspector::TLRepeatInspector(QWidget *parent)
    : TLPickerPopOver(parent)
{
    createPropertiesView(QStringLiteral("TLRepeatPicker.qml"));
}

TLRepeatInspector::~TLRepeatInspector() = default;

QSize TLRepeatInspector::sizeForPopOver() const
{
    return QSize(250, 380);
}

void TLRepeatInspector::setLineEdit(QLineEdit *edit)
{
    m_lineEdit = edit;
}

void TLRepeatInspector::setSelectedRepeatString(const QModelIndex &index, const QString &repeatString)
{
    m_repeatString = repeatString;
    setEditedIndex(index);
    loadValues();
}

void TLRepeatInspector::loadValues()
{
    loadPreset({ { repeatProperty, QStringLiteral("-"), m_repeatString } });
}

void TLRepeatInspector::initPropertiesForQML()
{
    LoadingScope loading(this);
    publishWindowProperties();
    publish(repeatProperty, QString());
    TLPickerPopOver::initPropertiesForQML();
}

bool TLRepeatInspector::isWritableRepeatString(const QString &text)
{
    // Empty text passes, which lets the view clear the line edit.
    if (text.isEmpty())
        return true;
    const RepeatRule rule = RepeatRule::fromString(text);
    // Characters 2 and 3 must be digits and the interval at least 1, so "00" there is refused.
    if (rule.kind == RepeatRule::NoRule || !rule.hasFieldLength() || !digitsAt(text, 2, 2) || rule.interval < 1)
        return false;
    switch (rule.kind) {
    case RepeatRule::Daily:
        return text.size() == 3;
    case RepeatRule::Weekly:
        // Seven flags at indexes 4 to 10, each 0 or 1; at() needs 11 characters here, and the loop
        // does not check that itself.
        for (int i = 4; i < 11; ++i) {
            if (text.at(i) != QLatin1Char('0') && text.at(i) != QLatin1Char('1'))
                return false;
        }
        return true;
    case RepeatRule::Monthly:
        // With ordinal 0 a day field of 30 passes; with ordinal 1 anything above 7 fails.
        return digitsAt(text, 5, 1) && digitsAt(text, 7, 2) && rule.ordinal <= 5 && dayFieldInRange(rule);
    case RepeatRule::Yearly:
        return digitsAt(text, 5, 1) && digitsAt(text, 7, 2) && digitsAt(text, 10, 2) && rule.ordinal <= 5
            && rule.month <= 11 && dayFieldInRange(rule);
    case RepeatRule::NoRule:
        break;
    }
    return false;
}

void TLRepeatInspector::repeatStringUpdated(const QString &repeatString)
{
    qCDebug(lcInspectors) << "void TLRepeatInspector::repeatStringUpdated(QString)" << repeatString;
    // During a preset the view may echo the dummy "-" or the preset value; neither may reach the
    // line edit.
    if (!m_lineEdit || isLoading())
        return;
    if (!isWritableRepeatString(repeatString)) {
        qCDebug(lcInspectors) << "not a repeat rule, ignored:" << repeatString;
        return;
    }
    // setText() emits textChanged but not textEdited, so listeners need the former.
    m_lineEdit->setText(repeatString);
}
