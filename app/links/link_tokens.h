#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The tokens of authorised links: HMAC-SHA256 over line-joined texts, the
// canonical and the signed form of an address, and the callback address test.
// Times are whole Unix seconds in decimal; texts are b64 (base64url, no "=").
namespace velaro::app {

// The recipient's gen token: 32 bytes, keyed by the root token.
QByteArray linkGenToken(const QString& rootToken, const QString& recipientSid, qint64 exp);

QString linkAccessToken(const QByteArray& genToken, const QString& sid, qint64 exp, qint64 iat, const QString& url,
                        const QString& ext);
QString linkShareToken(const QString& rootToken, const QString& from, const QString& sid, qint64 exp, qint64 iat,
                       const QString& url, const QString& ext);
QString linkReshareToken(const QByteArray& genToken, const QString& from, qint64 exp, qint64 iat, const QString& url,
                         const QString& ext, const QStringList& targetSids);

// The signature a callback puts on its answer to an access request; absent
// fields are empty texts.
QString linkAccessReplySignature(const QByteArray& genToken, qint64 iat, const QString& status,
                                 const QString& accessToken, const QString& genTokenText, const QString& exp,
                                 const QString& callbackUrl);

struct LinkGrantText {
  QString sid;
  QString genToken;
  qint64 exp = 0;
};
QString linkReshareReplySignature(const QByteArray& genToken, qint64 iat, const QString& status,
                                  const QList<LinkGrantText>& grants);

// The canonical address: no fragment, scheme and authority in lower case
// without the scheme's default port, a path that starts with "/". An address
// with a user part, or not of the form scheme://authority, only loses its
// fragment.
QString linkSignUrl(const QString& url);

// The canonical address with sid, exp, iat, access_token and (when not
// empty) ext appended to its query, then the given address's fragment.
QString linkSignedUrl(const QString& url, const QString& accessToken, qint64 exp, const QString& ext, qint64 iat,
                      const QString& sid);

// At most 2,048 characters, "https://", a host, no white space.
bool isLinkCallback(const QString& text);

// Equal lengths and equal characters, in time that does not depend on where
// they differ.
bool sameTokenText(const QString& a, const QString& b);

}  // namespace velaro::app
