#pragma once

#include "TLPickerPopOver.h"

#include <QPointer>
#include <QString>

class ActionModel;
class ContextModel;

// Links contexts to the edited item, plainly or in one RACI role. The view
// shows a context list built for the item and the role, ticks contexts
// through the list's own slot and then reports the change here, so that the
// item list repaints the edited row and the context's count is refreshed.
class TLContextInspector : public TLPickerPopOver
{
    Q_OBJECT
public:
    explicit TLContextInspector(QWidget *parent = nullptr);
    ~TLContextInspector() override;

    // The item list being edited; not owned.
    void setModel(ActionModel *model);
    ActionModel *model() const;

    // Presets the item row, its uid and the role ("" or "R", "A", "C", "I"),
    // then loads the view.
    void setSelectedUID(const QModelIndex &index, const QString &uid, const QString &contextType);
    void loadValues();

    QString selectedUID() const { return m_uid; }
    // The role of the context list published last.
    QString contextType() const { return m_contextType; }
    // The context list the view shows; null before the first preset.
    ContextModel *contextModel() const;

    QSize sizeForPopOver() const override;

Q_SIGNALS:
    void itemCountForContextUIDChanged(QString contextUID);

public Q_SLOTS:
    void setContextModelNeedsRefreshWithType(QString contextType);
    void contextAssignmentChanged(QString uid);

protected:
    void initPropertiesForQML() override;

private:
    QString m_uid;
    QString m_contextType;
    QPointer<ActionModel> m_itemModel;
    QPointer<ContextModel> m_contextModel;
};
