/*
 * Turns an invite link into InviteFields: a wrong scheme, host or version, or an empty SID, yields
 * nothing, while an unreadable optional field falls back to its default.
 */
#include "services/messaging/invite_fields.h"

#include <QUrl>
#include <QUrlQuery>

#include "models/base64url.h"

namespace velaro::app::messaging {

std::optional<InviteFields> parseInvite(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != u"im" || url.host() != u"add") return std::nullopt;
  const QUrlQuery query(url);
  if (query.queryItemValue("v") != u"1") return std::nullopt;
  InviteFields fields;
  fields.sid = query.queryItemValue("h", QUrl::FullyDecoded);
  if (fields.sid.isEmpty()) return std::nullopt;
  bool ok = false;
  fields.expires = query.queryItemValue("e").toLongLong(&ok);
  // A missing or non-numeric "e" becomes 0 and the link is still accepted, so 0 also stands for an
  // absent expiry.
  if (!ok) fields.expires = 0;
  fields.token = query.queryItemValue("t", QUrl::FullyDecoded);
  fields.username = query.queryItemValue("u", QUrl::FullyDecoded);
  fields.usernameSig = models::fromBase64Url(query.queryItemValue("us").toUtf8()).value_or(QByteArray());
  return fields;
}

}  // namespace velaro::app::messaging
