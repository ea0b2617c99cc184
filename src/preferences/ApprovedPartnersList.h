#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QTreeWidget;

// The phones and tablets this computer serves over the local network
// without asking: each id as the plain text it sent, with its last
// successful sync. "Forget..." asks first and then requests the partner's
// reset (its open exchange, its sync records, its approval), after which
// the device is asked about again at its next connection.
class ApprovedPartnersList : public QWidget
{
    Q_OBJECT
public:
    explicit ApprovedPartnersList(QWidget *parent = nullptr);

    QTreeWidget *list() const { return m_list; }
    QPushButton *forgetButton() const { return m_forgetButton; }

public Q_SLOTS:
    void refresh();
    void forgetPressed();

Q_SIGNALS:
    // Reset the partner (DBHandler::resetSyncWithPartner); the list reads
    // itself again when the approvals change.
    void forgetRequested(const QString &partnerId);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString selectedId() const;

    QTreeWidget *m_list = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QPushButton *m_forgetButton = nullptr;
};
