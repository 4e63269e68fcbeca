#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// Which URLs blobs are fetched from, and the blob id a download URL names.
namespace velaro::app {

// An https URL with a host and without user information.
bool isFileUrl(const QString& url);

// A file URL on the relay's own host (host and port as the relay endpoint
// names them). URLs that peers send are fetched only from there.
bool isRelayFileUrl(const QString& url, const QString& relayHost);

// Ids that may go into a request path: 1 to 128 of A-Z, a-z, 0-9, "-", "_".
bool isSafeBlobId(const QString& id);

// The last path segment of a download URL, when it is a safe id.
std::optional<QString> blobIdOfUrl(const QString& url);

// "scheme://host/path" of a URL for log lines (no query, no user), or
// "<unparseable>".
QString loggedUrl(const QString& url);

}  // namespace velaro::app
