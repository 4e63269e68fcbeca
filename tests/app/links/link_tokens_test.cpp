/*
 * Fixes the exact texts that link signing works on: the canonical address, the signed address and
 * the lines that go into each token. The expected tokens are computed here with Qt's HMAC over a
 * text written out in full, so a change in field order or separators shows at once. A token
 * matches only if both sides build the same bytes.
 */
#include "links/link_tokens.h"

#include <gtest/gtest.h>

#include <QMessageAuthenticationCode>

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

// HMAC-SHA256 over the UTF-8 text, as URL-safe base64 without padding.
QString b64Mac(const QByteArray& key, const QString& text) {
  return QString::fromLatin1(QMessageAuthenticationCode::hash(text.toUtf8(), key, QCryptographicHash::Sha256)
                                 .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A port is dropped only if it is the default of its own scheme, so 443 stays on plain http. Path
// and query keep their case. With user information only the fragment goes, and a mail address or a
// text with a line break is left as it is.
TEST(LinkTokensTest, CanonicalAddress) {
  const struct {
    const char* given;
    const char* canonical;
  } cases[] = {
      {"HTTPS://Example.COM:443/Path?Q=A#frag", "https://example.com/Path?Q=A"},
      {"http://Example.com:80", "http://example.com/"},
      {"http://example.com:443/x", "http://example.com:443/x"},
      {"https://example.com?x=1", "https://example.com/?x=1"},
      {"https://User@Example.com/P#f", "https://User@Example.com/P"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"https://example.com/a\nb", "https://example.com/a\nb"},
  };
  for (const auto& c : cases) EXPECT_EQ(linkSignUrl(QString::fromLatin1(c.given)), QString::fromLatin1(c.canonical)) << c.given;
}

// The new parameters go before the fragment, and ext is left out when empty. Values are
// form-encoded: a space becomes a plus, a plus becomes %2B and é its two UTF-8 bytes.
TEST(LinkTokensTest, SignedAddress) {
  EXPECT_EQ(linkSignedUrl(QStringLiteral("HTTPS://Example.com:443/doc#part"), QStringLiteral("tok-_"), 200,
                          QString(), 100, QStringLiteral("S1d")),
            QStringLiteral("https://example.com/doc?sid=S1d&exp=200&iat=100&access_token=tok-_#part"));
  EXPECT_EQ(linkSignedUrl(QStringLiteral("https://example.com/?a=1"), QStringLiteral("t"), 2, QStringLiteral("a b/é~"),
                          1, QStringLiteral("s+d")),
            QStringLiteral("https://example.com/?a=1&sid=s%2Bd&exp=2&iat=1&access_token=t&ext=a+b%2F%C3%A9~"));
}

// The limit is 2,048 characters for the whole address: the base has 19, so 2,029 more still pass.
TEST(LinkTokensTest, CallbackAddresses) {
  const QString base = QStringLiteral("https://cb.example/");
  const struct {
    QString text;
    bool accepted;
  } cases[] = {
      {base + QString(2048 - base.size(), QLatin1Char('a')), true},
      {base + QString(2049 - base.size(), QLatin1Char('a')), false},
      {QStringLiteral("http://cb.example/"), false},
      {QStringLiteral("HTTPS://cb.example/"), false},
      {QStringLiteral("https://cb.example/a b"), false},
      {QStringLiteral("https://cb.example/a\tb"), false},
      {QStringLiteral("https:///path"), false},
      {QStringLiteral("https://cb.example/hook?x=1"), true},
  };
  for (const auto& c : cases) EXPECT_EQ(isLinkCallback(c.text), c.accepted) << c.text.left(40).toStdString();
}

TEST(LinkTokensTest, TokenTexts) {
  // This one is raw bytes and not text, and it is the key for the tokens below.
  const QByteArray gen = linkGenToken(QStringLiteral("root"), QStringLiteral("sidR"), 500);
  EXPECT_EQ(gen, QMessageAuthenticationCode::hash("sidR\n500", "root", QCryptographicHash::Sha256));
  const QString url = QStringLiteral("HTTPS://Example.com/x");
  // Without ext the access token has no line for it at all, whereas the share token below keeps an
  // empty last line.
  EXPECT_EQ(linkAccessToken(gen, QStringLiteral("me"), 500, 100, url, QString()),
            b64Mac(gen, QStringLiteral("me\n500\n100\nhttps://example.com/x")));
  EXPECT_EQ(linkAccessToken(gen, QStringLiteral("me"), 500, 100, url, QStringLiteral("a")),
            b64Mac(gen, QStringLiteral("me\n500\n100\nhttps://example.com/x\na")));
  EXPECT_EQ(linkShareToken(QStringLiteral("root"), QStringLiteral("from"), QStringLiteral("to"), 500, 100, url, QString()),
            b64Mac("root", QStringLiteral("share\nfrom\nto\n500\n100\nhttps://example.com/x\n")));
  EXPECT_EQ(linkReshareToken(gen, QStringLiteral("from"), 500, 100, url, QStringLiteral("e"),
                             {QStringLiteral("t1"), QStringLiteral("t2")}),
            b64Mac(gen, QStringLiteral("reshare\nfrom\n500\n100\nhttps://example.com/x\ne\nt1\nt2")));
  // Absent reply fields keep their empty lines, so a value cannot slide into the place of another.
  EXPECT_EQ(linkAccessReplySignature(gen, 100, QStringLiteral("ok"), QString(), QStringLiteral("g"), QString(),
                                     QStringLiteral("https://cb")),
            b64Mac(gen, QStringLiteral("100\nok\n\ng\n\nhttps://cb")));
  // Each grant adds three lines, sid, token and exp, in list order.
  EXPECT_EQ(linkReshareReplySignature(gen, 100, QStringLiteral("ok"), {{QStringLiteral("a"), QStringLiteral("ga"), 9}, {QStringLiteral("b"), QStringLiteral("gb"), 9}}),
            b64Mac(gen, QStringLiteral("100\nok\na\nga\n9\nb\ngb\n9")));
}

}  // namespace
}  // namespace velaro::app
