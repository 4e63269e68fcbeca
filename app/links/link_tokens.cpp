/*
 * Builds the HMAC tokens and signatures of authorised links and the addresses that carry them. The
 * token functions join their fields with line feeds in a fixed order and pass them to mac, so
 * changing the order or a separator changes the result. Keys form a chain: linkGenToken derives a
 * recipient's key from the root token, and the access, reshare and reply functions sign with such
 * a key. linkSignUrl gives the one form of an address that is signed, and linkSignedUrl extends
 * that same form.
 */
#include "links/link_tokens.h"

#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QUrl>

namespace velaro::app {
namespace {

constexpr qsizetype kMaxCallbackLength = 2048;

// Qt's hash takes the message first and the key second; swapped arguments would still compile but
// give other tokens.
QByteArray mac(const QByteArray& key, const QString& text) {
  return QMessageAuthenticationCode::hash(text.toUtf8(), key, QCryptographicHash::Sha256);
}

QString b64(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// An empty part still keeps its line: "a", "", "b" gives "a", an empty line, then "b".
QString lines(const QStringList& parts) { return parts.join(QLatin1Char('\n')); }

QString decimal(qint64 value) { return QString::number(value); }

// Letters, digits and "-._~" as they are, a space as "+", other bytes %XX.
QString formEncoded(const QString& text) {
  QString out;
  for (const char byte : text.toUtf8()) {
    // char may be signed; without the cast, bytes from 0x80 up would be negative and not format as
    // two hex digits.
    const auto c = static_cast<unsigned char>(byte);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += QLatin1Char(static_cast<char>(c));
    } else if (c == ' ') {
      out += QLatin1Char('+');
    } else {
      // Two digits, padded with 0 and in upper case: "é" is the bytes C3 A9 and gives "%C3%A9", a
      // line feed gives "%0A".
      out += QStringLiteral("%%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
    }
  }
  return out;
}

}  // namespace

// The result stays raw bytes because it serves as the key of further mac calls.
QByteArray linkGenToken(const QString& rootToken, const QString& recipientSid, qint64 exp) {
  return mac(rootToken.toUtf8(), lines({recipientSid, decimal(exp)}));
}

QString linkAccessToken(const QByteArray& genToken, const QString& sid, qint64 exp, qint64 iat, const QString& url,
                        const QString& ext) {
  QStringList parts{sid, decimal(exp), decimal(iat), linkSignUrl(url)};
  // An empty ext adds no line here, whereas the share and reshare tokens keep an empty line for
  // it.
  if (!ext.isEmpty()) parts.push_back(ext);
  return b64(mac(genToken, lines(parts)));
}

QString linkShareToken(const QString& rootToken, const QString& from, const QString& sid, qint64 exp, qint64 iat,
                       const QString& url, const QString& ext) {
  // The root token also keys linkGenToken; the leading word marks this text as a share.
  return b64(mac(rootToken.toUtf8(), lines({QStringLiteral("share"), from, sid, decimal(exp), decimal(iat),
                                              linkSignUrl(url), ext})));
}

QString linkReshareToken(const QByteArray& genToken, const QString& from, qint64 exp, qint64 iat, const QString& url,
                         const QString& ext, const QStringList& targetSids) {
  QStringList parts{QStringLiteral("reshare"), from, decimal(exp), decimal(iat), linkSignUrl(url), ext};
  // The order of targetSids counts. Without targets the text still ends with the line feed after
  // ext.
  return b64(mac(genToken, lines(parts) + QLatin1Char('\n') + lines(targetSids)));
}

QString linkAccessReplySignature(const QByteArray& genToken, qint64 iat, const QString& status,
                                 const QString& accessToken, const QString& genTokenText, const QString& exp,
                                 const QString& callbackUrl) {
  return b64(mac(genToken, lines({decimal(iat), status, accessToken, genTokenText, exp, callbackUrl})));
}

QString linkReshareReplySignature(const QByteArray& genToken, qint64 iat, const QString& status,
                                  const QList<LinkGrantText>& grants) {
  QStringList parts{decimal(iat), status};
  // Each grant adds three lines in list order, so two grants give 2 + 6 = 8 lines.
  for (const LinkGrantText& grant : grants) parts += {grant.sid, grant.genToken, decimal(grant.exp)};
  return b64(mac(genToken, lines(parts)));
}

QString linkSignUrl(const QString& url) {
  const QString bare = url.section(QLatin1Char('#'), 0, 0);
  static const QRegularExpression form(QStringLiteral("^([a-zA-Z][a-zA-Z0-9+.-]*)://([^/?#]*)(.*)\\z"));
  const QRegularExpressionMatch match = form.match(bare);
  // A user part is case-sensitive, so the lower-casing below would change its meaning.
  if (!match.hasMatch() || match.captured(2).contains(QLatin1Char('@'))) return bare;
  const QString scheme = match.captured(1).toLower();
  QString authority = match.captured(2).toLower();
  if ((scheme == QLatin1String("https") && authority.endsWith(QLatin1String(":443"))) ||
      (scheme == QLatin1String("http") && authority.endsWith(QLatin1String(":80")))) {
    // The last colon is the port's, even in an IPv6 authority such as "[::1]:443".
    authority.truncate(authority.lastIndexOf(QLatin1Char(':')));
  }
  QString rest = match.captured(3);
  if (!rest.startsWith(QLatin1Char('/'))) rest.prepend(QLatin1Char('/'));
  return scheme + QStringLiteral("://") + authority + rest;
}

QString linkSignedUrl(const QString& url, const QString& accessToken, qint64 exp, const QString& ext, qint64 iat,
                      const QString& sid) {
  const QString canonical = linkSignUrl(url);
  QString out = canonical + (canonical.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?'));
  out += QStringLiteral("sid=") + formEncoded(sid) + QStringLiteral("&exp=") + decimal(exp) + QStringLiteral("&iat=") +
         decimal(iat) + QStringLiteral("&access_token=") + formEncoded(accessToken);
  if (!ext.isEmpty()) out += QStringLiteral("&ext=") + formEncoded(ext);
  const qsizetype fragment = url.indexOf(QLatin1Char('#'));
  if (fragment >= 0) out += url.mid(fragment);
  return out;
}

bool isLinkCallback(const QString& text) {
  if (text.size() > kMaxCallbackLength || !text.startsWith(QLatin1String("https://"))) return false;
  for (const QChar c : text) {
    if (c.isSpace()) return false;
  }
  const QUrl url(text, QUrl::StrictMode);
  return url.isValid() && !url.host().isEmpty();
}

bool sameTokenText(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  char16_t difference = 0;
  // Collects the differing bits of all pairs; leaving the loop at the first mismatch would make
  // the time depend on its position.
  for (qsizetype i = 0; i < a.size(); ++i) difference |= a.at(i).unicode() ^ b.at(i).unicode();
  return difference == 0;
}

}  // namespace velaro::app
