#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// One undoable change of an item, kept on the main window's undo and redo
// stacks. The view that made the change is its parent.
class UndoRedoObject : public QObject
{
    Q_OBJECT
public:
    // Kinds of change (3 is not used).
    enum Type {
        MovedToProject = 1, // "tlprojects_uid": old and new project uid
        Deleted = 2,        // "deleted_flag": "" -> "1"
        Completion = 4,     // "completed_dt": an empty value means open
    };

    UndoRedoObject(int type, const QString &uid, const QString &fieldName,
                   const QVariant &oldValue, const QVariant &newValue,
                   QObject *parent = nullptr);

    int type() const { return m_type; }
    QString uid() const { return m_uid; }
    QString fieldName() const { return m_fieldName; }
    QVariant oldValue() const { return m_oldValue; }
    QVariant newValue() const { return m_newValue; }

    void setType(int type) { m_type = type; }
    void setUid(const QString &uid) { m_uid = uid; }
    void setFieldName(const QString &fieldName) { m_fieldName = fieldName; }
    void setOldValue(const QVariant &value) { m_oldValue = value; }
    void setNewValue(const QVariant &value) { m_newValue = value; }

    // A subtask that moved along with the item above it: it keeps its place
    // below that item, and it is undone and redone together with that
    // item's record (the one recorded just before it).
    bool movedAlong() const { return m_movedAlong; }
    void setMovedAlong(bool along) { m_movedAlong = along; }

private:
    int m_type;
    QString m_uid;
    QString m_fieldName;
    QVariant m_oldValue;
    QVariant m_newValue;
    bool m_movedAlong = false;
};
