/*
 * Decides which texts count as web addresses and derives the lists and labels shown for them.
 * normalizeLink is the core: it trims, adds a scheme where there is none, and checks the parsed
 * host. listsLink and isLinkMessage compare its result with the trimmed text, so a text that
 * needed a scheme added does not count. linksIn and messagesWithLink share listsLink and the same
 * trimming, so an address listed by the first finds its messages through the second.
 */
#include "links/link_rules.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <chrono>

#include "l10n/localisation.h"

namespace velaro::app {

namespace {

const QString kHttps = QStringLiteral("https://");

bool startsWithWebScheme(const QString& text) {
  return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

bool hasScheme(const QString& text) {
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*://"));
  return scheme.match(text).hasMatch();
}

// RFC 3986 for the ASCII part; letters beyond ASCII are taken as an IRI
// would, so addresses with Chinese paths or hosts still count.
std::optional<QUrl> parseAddress(const QString& text) {
  // StrictMode refuses a malformed address that the default tolerant mode would repair.
  const QUrl url(text, QUrl::StrictMode);
  if (!url.isValid()) return std::nullopt;
  return url;
}

}  // namespace

bool listsLink(const models::Message& message) {
  if (message.system() || message.recalled() || message.burnTtl() >= 1 || message.sealed() ||
      message.burned() || message.location() || message.text().isEmpty() || !message.link()) {
    return false;
  }
  // An empty optional equals no QString, so an address that normalizeLink refuses gives false
  // here.
  const QString& text = message.text();
  return startsWithWebScheme(text) && normalizeLink(text) == trimLinkSpace(text);
}

// QChar::isSpace does not count U+FEFF, hence the second test.
bool isLinkSpace(QChar c) { return c.isSpace() || c == QChar(0xFEFF); }

QString trimLinkSpace(const QString& text) {
  // For a text of nothing but spaces, start reaches end, the second loop does not run and the
  // result is empty.
  qsizetype start = 0;
  qsizetype end = text.size();
  while (start < end && isLinkSpace(text.at(start))) ++start;
  while (end > start && isLinkSpace(text.at(end - 1))) --end;
  return text.mid(start, end - start);
}

std::optional<QString> normalizeLink(const QString& text) {
  QString address = trimLinkSpace(text);
  if (address.isEmpty()) return std::nullopt;
  for (const QChar c : address) {
    if (isLinkSpace(c)) return std::nullopt;
  }
  if (!hasScheme(address)) address.prepend(kHttps);
  const std::optional<QUrl> url = parseAddress(address);
  if (!url) return std::nullopt;
  const QString scheme = url->scheme().toLower();
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
  // Lower case serves only the tests; the returned address keeps its letters.
  const QString host = url->host().toLower();
  if (host.isEmpty() || host.startsWith(u'.') || host.endsWith(u'.')) return std::nullopt;
  if (!host.contains(u'.') && host != QLatin1String("localhost")) return std::nullopt;
  return address;
}

bool isLinkMessage(const QString& text) {
  return startsWithWebScheme(text) && normalizeLink(text) == trimLinkSpace(text);
}

QList<QString> linksIn(const QList<models::Message>& messages) {
  QList<QString> links;
  QSet<QString> seen;
  // Walking backwards makes the first sighting the newest: a, b, a (oldest first) gives a, b.
  for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
    if (!listsLink(*it)) continue;
    const QString address = trimLinkSpace(it->text());
    if (seen.contains(address)) continue;
    seen.insert(address);
    links.append(address);
  }
  return links;
}

QList<models::Message> messagesWithLink(const QList<models::Message>& messages, const QString& address) {
  QList<models::Message> found;
  for (const models::Message& message : messages) {
    // The comparison is exact, letter case included, so the given address must already be trimmed.
    if (listsLink(message) && trimLinkSpace(message.text()) == address) found.append(message);
  }
  return found;
}

QString linkLifetimeLabel(models::Duration lifetime) {
  const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(lifetime).count();
  // The cast drops any fraction of a second; this test keeps such a lifetime from taking the label
  // of a table entry it only nearly matches.
  if (lifetime == std::chrono::seconds(seconds)) {
    for (const LinkLifetime& entry : linkLifetimes) {
      if (entry.seconds == seconds) return t(QString::fromUtf8(entry.label));
    }
  }
  return QString::number(seconds) + u's';
}

QString siteName(const QString& address) {
  const QUrl url(address, QUrl::StrictMode);
  QString name = url.isValid() ? url.host().toLower() : address;
  if (name.startsWith(QLatin1String("www."))) name.remove(0, 4);
  return name;
}

QString linkDisplay(const QString& address) {
  if (address.endsWith(u'/') && !address.endsWith(QLatin1String("://"))) return address.chopped(1);
  return address;
}

FieldValue dropDefaultPrefix(const FieldValue& edited) {
  const QString rest = edited.text.mid(kHttps.size());
  if (!edited.text.startsWith(kHttps, Qt::CaseInsensitive) || !startsWithWebScheme(rest)) return edited;
  const qsizetype length = rest.size();
  const auto moved = [length](qsizetype end) {
    return end < 0 ? end : std::clamp<qsizetype>(end - kHttps.size(), 0, length);
  };
  return {rest, moved(edited.selectionStart), moved(edited.selectionEnd)};
}

}  // namespace velaro::app
