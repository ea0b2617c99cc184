#pragma once

#include <QString>

// What differs between the two peers that speak the sync document: the
// partner app reads and writes Version "1.0" (values as they stand), the
// cloud service Version "1.1" (values as base64 of their UTF-8 bytes).
// Everything else about selecting, writing and applying is shared.
class SyncPolicy
{
public:
    static SyncPolicy partnerApp();
    static SyncPolicy cloudService();

    bool isCloudService() const { return m_cloud; }
    // The document's "Version" attribute.
    QString version() const;

    // INSERT_UPDATE values travel as base64 (empty values stay empty).
    bool encodesValues() const { return m_cloud; }
    // A change document starts with an XML declaration.
    bool writesDeclaration() const { return m_cloud; }
    // A change document always ends with the attachment uid list; the cloud
    // service's only when it is asked for.
    bool alwaysListsAttachments() const { return !m_cloud; }
    // Attachment content that was not asked for goes out as the marker
    // "#file"; the partner app always gets the stored text.
    bool marksUnrequestedAttachmentData() const { return m_cloud; }
    // Keys that make the changed-row selection send every row.
    bool selectsEveryRow(const QString &partnerKey) const;
    // Whether the values of a received document that names this version
    // are base64 to be decoded.
    bool decodesValuesOf(const QString &documentVersion) const;

private:
    explicit SyncPolicy(bool cloud) : m_cloud(cloud) {}
    bool m_cloud;
};
