#pragma once

#include <QObject>
#include <QString>

// One attachment of an item as the attachment preview reads it, property
// by property.
class DataObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString urlAllowsPreview READ urlAllowsPreview WRITE setUrlAllowsPreview
                   NOTIFY urlAllowsPreviewChanged)
    Q_PROPERTY(QString iconpath READ iconpath WRITE setIconpath NOTIFY iconpathChanged)
    Q_PROPERTY(QString uid READ uid WRITE setUid NOTIFY uidChanged)
    Q_PROPERTY(QString att_type READ att_type WRITE setAtt_type NOTIFY att_typeChanged)
    Q_PROPERTY(QString color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit DataObject(QObject *parent = nullptr);
    DataObject(const QString &name, const QString &url, const QString &iconpath,
               const QString &uid, const QString &att_type, QObject *parent = nullptr);

    QString name() const { return m_name; }
    QString url() const { return m_url; }
    // "1" for a web page, "2" for an image file, "0" for anything else;
    // computed from url on every read.
    QString urlAllowsPreview() const;
    QString iconpath() const { return m_iconpath; }
    QString uid() const { return m_uid; }
    QString att_type() const { return m_attType; }
    QString color() const { return m_color; }

    // Each setter emits its signal only when the text changes.
    void setName(const QString &name);
    // Emits urlChanged() alone.
    void setUrl(const QString &url);
    // The value is computed; this only announces a change.
    void setUrlAllowsPreview(const QString &ignored);
    void setIconpath(const QString &iconpath);
    void setUid(const QString &uid);
    void setAtt_type(const QString &att_type);
    void setColor(const QString &color);

Q_SIGNALS:
    void nameChanged();
    void urlChanged();
    void urlAllowsPreviewChanged();
    void iconpathChanged();
    void uidChanged();
    void att_typeChanged();
    void colorChanged();

private:
    QString m_name;
    QString m_url;
    QString m_iconpath;
    QString m_uid;
    QString m_attType;
    QString m_color;
};
