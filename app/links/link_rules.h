#pragma once

#include <QList>
#include <QString>
#include <array>
#include <optional>

#include "models/message.h"
#include "models/times.h"

// What counts as a web address in a chat, and the texts that list and label
// the addresses of a conversation. Pure functions of their arguments.
namespace velaro::app {

// A lifetime a link login may have; the index into linkLifetimes is what the
// login form stores as its choice.
struct LinkLifetime {
  qint64 seconds;
  const char* label;  // localisation key
};
inline constexpr std::array<LinkLifetime, 5> linkLifetimes{{{3600, "1 小时"},
                                                           {86400, "1 天"},
                                                           {604800, "7 天"},
                                                           {7776000, "90 天"},
                                                           {31536000, "1 年"}}};

// Unicode White_Space, and the byte-order mark.
bool isLinkSpace(QChar c);
QString trimLinkSpace(const QString& text);

// The address to send for a typed or pasted text: trimmed, with "https://"
// in front when it names no scheme, letter case kept. None unless it is an
// http or https address whose host has a dot or is "localhost".
std::optional<QString> normalizeLink(const QString& text);

// Whether a message text is one web address: it starts with "http://" or
// "https://" (any case) and normalises to itself without its outer spaces.
bool isLinkMessage(const QString& text);

// The distinct addresses of the conversation's link messages (sent as links,
// not recalled, burning, sealed, burned or a location), newest first, each
// at its newest occurrence. Messages come oldest first.
QList<QString> linksIn(const QList<models::Message>& messages);
// Whether linksIn lists the message's address.
bool listsLink(const models::Message& message);
// The link messages that carry exactly that address, in the given order.
QList<models::Message> messagesWithLink(const QList<models::Message>& messages, const QString& address);

// The lifetime's label through t, or its whole seconds and "s" for a
// lifetime outside the table.
QString linkLifetimeLabel(models::Duration lifetime);

// The host in lower case without a leading "www." (empty without a host);
// the address itself when it does not parse.
QString siteName(const QString& address);
// The address without one final "/" (but "https://" stays as it is).
QString linkDisplay(const QString& address);

// An address field's value: its text and selection ends (negative: none).
struct FieldValue {
  QString text;
  qsizetype selectionStart = -1;
  qsizetype selectionEnd = -1;
  bool operator==(const FieldValue&) const = default;
};
// The address fields start with "https://": an edit that puts a full
// address after it loses that default, so one scheme remains.
FieldValue dropDefaultPrefix(const FieldValue& edited);

}  // namespace velaro::app
