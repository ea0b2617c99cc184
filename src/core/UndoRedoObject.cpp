/*
 * Stores the change exactly as given, checking neither type nor field; the moved-along mark starts
 * false and is set separately.
 */
#include "UndoRedoObject.h"

UndoRedoObject::UndoRedoObject(int type, const QString &uid, const QString &fieldName,
                               const QVariant &oldValue, const QVariant &newValue,
                               QObject *parent)
    : QObject(parent)
    , m_type(type)
    , m_uid(uid)
    , m_fieldName(fieldName)
    , m_oldValue(oldValue)
    , m_newValue(newValue)
{
}
