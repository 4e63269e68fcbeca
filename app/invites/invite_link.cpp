/*
 * Writes an invitation as a URI and reads it back. Writing percent-encodes each value; reading
 * splits the still encoded query into pairs first and decodes afterwards, so separators inside a
 * value survive. _parse holds the checks and may throw, while tryParse wraps it for callers that
 * want only a link or none. Neither compares the expiry with the present.
 */
#include "invites/invite_link.h"

#include <QHash>
#include <QStringList>
#include <QUrl>
#include <limits>
#include <stdexcept>

#include "models/base64url.h"
#include "models/friends.h"

namespace velaro::app::invites {

namespace {

constexpr std::int64_t microsPerSecond = 1'000'000;

void appendParameter(QByteArray& query, const char* key, const QString& value) {
  if (!query.isEmpty()) query.append('&');
  // Escapes separators inside the value: "a+b&c" is written as "a%2Bb%26c".
  query.append(key).append('=').append(QUrl::toPercentEncoding(value));
}

QString formDecoded(QByteArray encoded) {
  // Must come before the percent-decoding: a "+" typed as such means a space, while "%2B" has to
  // come out as a real plus sign.
  encoded.replace('+', ' ');
  return QUrl::fromPercentEncoding(encoded);
}

// The decoded parameters; of a key given twice, the first counts.
QHash<QString, QString> queryParameters(const QByteArray& query) {
  QHash<QString, QString> parameters;
  for (const QByteArray& pair : query.split('&')) {
    if (pair.isEmpty()) continue;
    // Only the first "=" separates, so later ones belong to the value. A pair without any is a key
    // with an empty value.
    const qsizetype equals = pair.indexOf('=');
    const QString key = formDecoded(pair.left(equals < 0 ? pair.size() : equals));
    const QString value = equals < 0 ? QString() : formDecoded(pair.mid(equals + 1));
    if (!parameters.contains(key)) parameters.insert(key, value);
  }
  return parameters;
}

}  // namespace

QString InviteLink::toUri() const {
  QByteArray query;
  appendParameter(query, "v", QStringLiteral("1"));
  if (ns) appendParameter(query, "ns", *ns);
  appendParameter(query, "h", h);
  appendParameter(query, "e", QString::number(models::unixSeconds(e)));
  appendParameter(query, "t", t);
  if (u) appendParameter(query, "u", *u);
  if (us) appendParameter(query, "us", QString::fromLatin1(models::toBase64Url(*us)));
  if (n && !n->isEmpty()) appendParameter(query, "n", *n);
  return QStringLiteral("im://add?") + QString::fromLatin1(query);
}

std::optional<InviteLink> InviteLink::_parse(const QString& text) {
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.scheme().compare(u"im", Qt::CaseInsensitive) != 0 ||
      url.host().compare(u"add", Qt::CaseInsensitive) != 0) {
    return std::nullopt;
  }
  // Taken fully encoded because a decoded "%26" would look like the "&" between two parameters.
  const auto parameters = queryParameters(url.query(QUrl::FullyEncoded).toLatin1());
  // h and t need only be present, and may be empty; a missing v reads as an empty string and fails
  // the comparison.
  if (parameters.value(QStringLiteral("v")) != u"1" || !parameters.contains(QStringLiteral("h")) ||
      !parameters.contains(QStringLiteral("t"))) {
    return std::nullopt;
  }
  bool isNumber = false;
  const std::int64_t seconds = parameters.value(QStringLiteral("e")).toLongLong(&isNumber);
  // Also covers a missing expiry, since an empty string is not a number.
  if (!isNumber) return std::nullopt;
  // Checked by division, as multiplying first could overflow. The limit is 9,223,372,036,854
  // seconds either way; anything beyond it would not fit 64 bits as microseconds.
  if (seconds > std::numeric_limits<std::int64_t>::max() / microsPerSecond ||
      seconds < std::numeric_limits<std::int64_t>::min() / microsPerSecond) {
    throw std::out_of_range("invite expiry out of range");
  }

  InviteLink link{.h = parameters.value(QStringLiteral("h")),
                  .e = models::timeFromSeconds(seconds),
                  .t = parameters.value(QStringLiteral("t"))};
  // An empty ns is kept as given, whereas empty u, us and n below count as absent.
  if (const auto ns = parameters.find(QStringLiteral("ns")); ns != parameters.end()) link.ns = *ns;
  if (const QString u = parameters.value(QStringLiteral("u")); !u.isEmpty()) link.u = u;
  if (const QString us = parameters.value(QStringLiteral("us")); !us.isEmpty()) {
    link.us = models::fromBase64Url(us.toLatin1());
  }
  if (const QString n = models::normalizeNickname(parameters.value(QStringLiteral("n"))); !n.isEmpty()) link.n = n;
  return link;
}

std::optional<InviteLink> InviteLink::tryParse(const QString& text) {
  // Both exception types become "no link"; any other still reaches the caller.
  try {
    return _parse(text);
  } catch (const std::out_of_range&) {
    return std::nullopt;
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

}  // namespace velaro::app::invites
