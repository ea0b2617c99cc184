/*
 * Holds the texts of one attachment as properties with change signals. The setters of stored texts
 * share one helper that compares, stores and then emits, so setting an equal value stays silent.
 * The preview code is not stored but worked out from the url on each read, and its setter does
 * nothing but emit.
 */
#include "DataObject.h"

namespace {

// Stores the text and emits the signal only when it differs.
template<typename Signal>
void assign(DataObject *object, QString &field, const QString &value, Signal signal)
{
    if (field == value)
        return;
    // Stored before the signal goes out, so a slot that reads the property back gets the new
    // value.
    field = value;
    Q_EMIT(object->*signal)();
}

} // namespace

DataObject::DataObject(QObject *parent) : QObject(parent) {}

DataObject::DataObject(const QString &name, const QString &url, const QString &iconpath,
                       const QString &uid, const QString &att_type, QObject *parent)
    : QObject(parent)
    , m_name(name)
    , m_url(url)
    , m_iconpath(iconpath)
    , m_uid(uid)
    , m_attType(att_type)
{
}

QString DataObject::urlAllowsPreview() const
{
    if (m_url.size() <= 3)
        return QStringLiteral("0");
    // Without "://" section() returns the whole text, so "photo.png" matches no scheme and goes on
    // to the ending test.
    const QString scheme = m_url.section(QStringLiteral("://"), 0, 0);
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return QStringLiteral("1");
    static const QStringList imageEndings = { QStringLiteral("jpg"), QStringLiteral("png"),
                                              QStringLiteral("gif"), QStringLiteral("jpeg") };
    // The text after the last dot decides: "/tmp/a.b.png" gives "png" and so "2". A web address
    // with such an ending has already returned "1".
    if (imageEndings.contains(m_url.section(QLatin1Char('.'), -1)))
        return QStringLiteral("2");
    return QStringLiteral("0");
}

void DataObject::setName(const QString &name)
{
    assign(this, m_name, name, &DataObject::nameChanged);
}

void DataObject::setUrl(const QString &url)
{
    assign(this, m_url, url, &DataObject::urlChanged);
}

void DataObject::setUrlAllowsPreview(const QString &)
{
    Q_EMIT urlAllowsPreviewChanged();
}

void DataObject::setIconpath(const QString &iconpath)
{
    assign(this, m_iconpath, iconpath, &DataObject::iconpathChanged);
}

void DataObject::setUid(const QString &uid)
{
    assign(this, m_uid, uid, &DataObject::uidChanged);
}

void DataObject::setAtt_type(const QString &att_type)
{
    assign(this, m_attType, att_type, &DataObject::att_typeChanged);
}

void DataObject::setColor(const QString &color)
{
    assign(this, m_color, color, &DataObject::colorChanged);
}
