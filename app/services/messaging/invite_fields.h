#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

// The fields of an invite link ("im://add?v=1&..."), as far as friend
// requests and referrals read them.
namespace velaro::app::messaging {

struct InviteFields {
  QString sid;               // "h"
  std::int64_t expires = 0;  // "e", Unix seconds
  QString token;             // "t"
  QString username;          // "u"
  QByteArray usernameSig;    // "us"
};

// None unless the text is an invite link of version 1 with a SID.
std::optional<InviteFields> parseInvite(const QString& text);

}  // namespace velaro::app::messaging
