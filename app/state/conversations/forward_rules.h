#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>

#include "bindings/messaging_records.h"
#include "models/accounts.h"

// The rules of forwarding that need no state.
namespace velaro::app {

// A link someone else sent with an authorisation to pass on.
bool isReceivedAuthorisedLink(const models::Message& message);

// An attachment whose relay copy is past its expiry (Unix seconds).
bool attachmentExpired(const std::optional<MediaInfo>& media, std::int64_t nowSeconds);

// The SIDs a forward goes to, friends then members of the groups, each once
// and without the own one.
QStringList forwardRecipients(const QString& ownSid, const QList<std::shared_ptr<models::Friend>>& friends,
                              const QList<std::shared_ptr<models::Group>>& groups);

// What a callback granted the recipients of a forwarded link.
struct ReshareGrant {
  std::int64_t exp = 0;
  QMap<QString, QByteArray> tokens;  // by recipient SID
};

// The recipient's own authorisation of the forwarded link, when the
// callback granted that SID one.
std::optional<LinkAuthInfo> grantedTo(const QString& sid, const std::optional<ReshareGrant>& grant,
                                      const models::Message& message);

}  // namespace velaro::app
