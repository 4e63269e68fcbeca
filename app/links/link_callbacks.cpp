/*
 * Builds the JSON requests for a link owner's callback, posts them and, for reshares and
 * resolutions, checks the answer before using it. Every post ends in postCallback, which checks
 * the address and sets the size and time limits. An answer must have the right shape, repeat the
 * request's iat and carry a matching signature before its tokens are decoded; otherwise
 * LinkReplyError is thrown. Resolution alone turns such a failure into a usable result. The
 * coroutines own copies of their arguments and read no member after a wait, which lets them
 * outlive the object.
 */
#include "links/link_callbacks.h"

#include <QStringDecoder>
#include <exception>
#include <nlohmann/json.hpp>

#include "links/link_tokens.h"
#include "network/transport_errors.h"
#include "runtime/log.h"

namespace velaro::app {
namespace {

using Json = nlohmann::ordered_json;

constexpr qint64 kCallbackLimitMs = 10'000;
constexpr qint64 kMaxReplyBytes = 16'384;
constexpr qsizetype kMaxAccessTokenLength = 1024;
// Granted tokens must decode to exactly this size in both access and reshare replies.
constexpr qsizetype kGenTokenBytes = 32;

std::string utf8(const QString& text) { return text.toStdString(); }
QString text(const Json& value) { return QString::fromStdString(value.get<std::string>()); }

QByteArray dumped(const Json& json) { return QByteArray::fromStdString(json.dump()); }

// Accepts base64url with or without padding: 32 bytes are 43 characters, or 44 with the "=". A
// character outside the alphabet gives none instead of being skipped.
std::optional<QByteArray> decodedToken(const QString& token) {
  QString bare = token;
  bare.remove(QLatin1Char('='));
  const auto decoded = QByteArray::fromBase64Encoding(bare.toLatin1(), QByteArray::Base64UrlEncoding |
                                                                           QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return *decoded;
}

// The reply as an object whose iat is the request's and whose status is
// "ok" or "expired".
Json checkedReply(const QString& replyText, qint64 iat) {
  // Parsing without exceptions turns malformed text into a discarded value, which is_object then
  // rejects, so bad JSON and a bad shape end in the same error.
  Json reply = Json::parse(replyText.toStdString(), nullptr, false);
  if (!reply.is_object() || !reply.contains("iat") || !reply["iat"].is_number_integer() ||
      reply["iat"].get<qint64>() != iat || !reply.contains("status") || !reply["status"].is_string()) {
    throw LinkReplyError(QStringLiteral("bad reply"));
  }
  const std::string status = reply["status"].get<std::string>();
  if (status != "ok" && status != "expired") throw LinkReplyError(QStringLiteral("bad reply"));
  return reply;
}

std::optional<QString> optionalText(const Json& reply, const char* key) {
  // Needed before the lookup: operator[] on a const JSON object must not be given a missing key. A
  // key that is present with null counts as a bad reply, not as absent.
  if (!reply.contains(key)) return std::nullopt;
  if (!reply[key].is_string()) throw LinkReplyError(QStringLiteral("bad reply"));
  return text(reply[key]);
}

void checkSignature(const Json& reply, const QString& expected) {
  if (!reply.contains("sig") || !reply["sig"].is_string()) throw LinkReplyError(QStringLiteral("bad signature"));
  QString sig = text(reply["sig"]);
  // Only the received signature loses its padding, so the expected text has to come without any.
  sig.remove(QLatin1Char('='));
  if (!sameTokenText(sig, expected)) throw LinkReplyError(QStringLiteral("bad signature"));
}

// Leaves verifiedAccessReply only after all its checks. A set genToken then implies a positive
// exp; an exp may also come alone, and resolveThroughCallback ignores it.
struct AccessReply {
  bool expired = false;
  std::optional<QString> accessToken;
  std::optional<QByteArray> genToken;
  std::optional<qint64> exp;
  std::optional<QString> callbackUrl;
};

bool sameHost(const QString& a, const QString& b) {
  return QUrl(a).host().compare(QUrl(b).host(), Qt::CaseInsensitive) == 0;
}

AccessReply verifiedAccessReply(const QString& replyText, qint64 iat, const LinkAuthInfo& auth) {
  const Json reply = checkedReply(replyText, iat);
  AccessReply out;
  out.expired = reply["status"] == "expired";
  out.accessToken = optionalText(reply, "access_token");
  const std::optional<QString> genText = optionalText(reply, "gen_token");
  out.callbackUrl = optionalText(reply, "callback_url");
  if (reply.contains("exp")) {
    if (!reply["exp"].is_number_integer()) throw LinkReplyError(QStringLiteral("bad reply"));
    out.exp = reply["exp"].get<qint64>();
  }
  // Made with the token held before this reply, never with the gen_token it brings. An absent
  // field enters as empty text, and gen_token enters as received, which is why its raw text is
  // kept until here.
  checkSignature(reply, linkAccessReplySignature(auth.token, iat, text(reply["status"]), out.accessToken.value_or(QString()),
                                                 genText.value_or(QString()),
                                                 out.exp ? QString::number(*out.exp) : QString(),
                                                 out.callbackUrl.value_or(QString())));
  if (out.accessToken && (out.accessToken->isEmpty() || out.accessToken->size() > kMaxAccessTokenLength)) {
    throw LinkReplyError(QStringLiteral("bad access_token"));
  }
  if (genText) {
    out.genToken = decodedToken(*genText);
    // A new token is of use only with its own expiry, so gen_token without a positive exp rejects
    // the whole reply. resolveThroughCallback relies on this when it reads exp.
    if (!out.exp || *out.exp <= 0 || !out.genToken || out.genToken->size() != kGenTokenBytes) {
      throw LinkReplyError(QStringLiteral("bad gen_token"));
    }
  }
  // A callback may move to another address of its own host, not elsewhere.
  if (out.callbackUrl && (!isLinkCallback(*out.callbackUrl) || !sameHost(*out.callbackUrl, auth.callback))) {
    throw LinkReplyError(QStringLiteral("bad callback_url"));
  }
  return out;
}

// Reads the grants as text, checks the signature over them in the order received, and only then
// decodes them. None means a signed "expired" answer; its grants, if it has any, are not decoded.
std::optional<LinkReshareGrants> verifiedReshareReply(const QString& replyText, qint64 iat, const QByteArray& genToken,
                                                      const QStringList& targets) {
  const Json reply = checkedReply(replyText, iat);
  // An answer may leave out grants; the signature is then computed over an empty list.
  const Json grants = reply.contains("grants") ? reply["grants"] : Json::array();
  QList<LinkGrantText> grantTexts;
  if (!grants.is_array()) throw LinkReplyError(QStringLiteral("bad grants"));
  for (const Json& grant : grants) {
    if (!grant.is_object() || !grant.contains("sid") || !grant["sid"].is_string() || !grant.contains("gen_token") ||
        !grant["gen_token"].is_string() || !grant.contains("exp") || !grant["exp"].is_number_integer()) {
      throw LinkReplyError(QStringLiteral("bad grants"));
    }
    grantTexts.push_back({text(grant["sid"]), text(grant["gen_token"]), grant["exp"].get<qint64>()});
  }
  checkSignature(reply, linkReshareReplySignature(genToken, iat, text(reply["status"]), grantTexts));
  if (reply["status"] == "expired") return std::nullopt;

  LinkReshareGrants out;
  for (const LinkGrantText& grant : grantTexts) {
    const std::optional<QByteArray> token = decodedToken(grant.genToken);
    // The result has room for one expiry, so all grants must share it. With iat 1000, grants
    // expiring at 5000 and 5000 pass, 5000 and 6000 throw, and one expiring at 1000 throws as
    // already over.
    const bool sameExp = out.genTokens.isEmpty() || grant.exp == out.exp;
    if (!token || token->size() != kGenTokenBytes || grant.exp <= iat || !sameExp) {
      throw LinkReplyError(QStringLiteral("bad grants"));
    }
    out.exp = grant.exp;
    out.genTokens.insert(grant.sid, *token);
  }
  // An "ok" answer without grants fails even when no targets were asked for. Each target needs a
  // grant; grants for other SIDs are kept in the result and do not fail it.
  bool complete = !grantTexts.isEmpty();
  for (const QString& target : targets) complete = complete && out.genTokens.contains(target);
  if (!complete) throw LinkReplyError(QStringLiteral("missing grants"));
  return out;
}

// Takes what it needs by value, so that nothing of the caller is read once
// it waits.
QCoro::Task<QString> postCallback(WebTools tools, bool allowLoopback, QString address, QByteArray json) {
  const QUrl url(address, QUrl::StrictMode);
  if (!url.isValid()) throw std::invalid_argument(url.errorString().toStdString());
  // Checked before any request is made, so a refused address causes no traffic.
  if (!isLinkCallback(address)) throw RefusedDestination(QStringLiteral("not a callback address"));
  WebFetchRequest request;
  request.method = "POST";
  request.url = url;
  request.headers = {{"content-type", "application/json; charset=utf-8"}};
  request.body = std::move(json);
  request.maxBytes = kMaxReplyBytes;
  request.totalLimitMs = kCallbackLimitMs;
  request.rules = DestinationRules{allowLoopback, true};
  const WebFetchReply reply = co_await fetchWeb(tools, request);
  if (reply.status != 200) throw HttpException(QStringLiteral("status ") + QString::number(reply.status));
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // Assigning to a QString runs the conversion now; with auto the decoder would return a lazy
  // object and hasError would be asked too early. The stateless flag makes a sequence cut off at
  // the end count as an error.
  QString decoded = decoder(reply.body);
  if (decoder.hasError()) throw LinkReplyError(QStringLiteral("reply is not UTF-8"));
  co_return decoded;
}

}  // namespace

LinkCallbacks::LinkCallbacks(WebTools tools, ReshareConsent& consent, bool allowLoopback)
    : tools_(tools), consent_(consent), allowLoopback_(allowLoopback) {}

// Not a coroutine itself: it hands copies of the members to postCallback and returns that task, so
// the wait does not depend on this object.
QCoro::Task<QString> LinkCallbacks::postLinkCallback(QString address, QByteArray json) {
  return postCallback(tools_, allowLoopback_, std::move(address), std::move(json));
}

QCoro::Task<void> LinkCallbacks::shareLink(QString callback, qint64 exp, QString ext, QString from, qint64 iat,
                                           QString rootToken, QString sid, QString url) {
  const QString canonical = linkSignUrl(url);
  Json request{{"action", "share"}, {"from", utf8(from)}, {"sid", utf8(sid)}, {"exp", exp}, {"iat", iat},
               {"url", utf8(canonical)}, {"ext", utf8(ext)},
               {"access_token", utf8(linkShareToken(rootToken, from, sid, exp, iat, url, ext))}};
  const QByteArray body = dumped(request);
  // The answer's text is dropped, so its JSON is not examined; a refused address, another status
  // or a network error still throws to the caller.
  co_await postLinkCallback(callback, body);
}

QCoro::Task<std::optional<LinkReshareGrants>> LinkCallbacks::reshareLink(QString callback, qint64 exp, QString ext,
                                                                        QString from, QByteArray genToken, qint64 iat,
                                                                        QStringList targetSids, QString url) {
  // Copied before the consent is awaited: the user may take long to answer, and this object may be
  // gone by then. For the same reason the post below calls postCallback and not the member.
  const WebTools tools = tools_;
  const bool allowLoopback = allowLoopback_;
  const bool allowed = co_await consent_.allowReshare(QUrl(callback).host(), static_cast<int>(targetSids.size()));
  if (!allowed) throw ReshareDeclined();
  // Starts as an array so that an empty target list is sent as [] and not as null.
  Json to = Json::array();
  for (const QString& target : targetSids) to.push_back(utf8(target));
  Json request{{"action", "reshare"}, {"sid", utf8(from)}, {"exp", exp}, {"iat", iat},
               {"url", utf8(linkSignUrl(url))}, {"ext", utf8(ext)}, {"to", to},
               {"access_token", utf8(linkReshareToken(genToken, from, exp, iat, url, ext, targetSids))}};
  const QByteArray body = dumped(request);
  const QString reply = co_await postCallback(tools, allowLoopback, callback, body);
  // Checked against the same iat, token and targets that went into the request.
  co_return verifiedReshareReply(reply, iat, genToken, targetSids);
}

QCoro::Task<LinkResolved> LinkCallbacks::resolveLink(LinkAuthInfo auth, qint64 now, QString ownSid, QString url) {
  // Comes before the expiry test, so that a callback can still renew a link whose stored exp has
  // passed.
  if (!auth.callback.isEmpty()) co_return co_await resolveThroughCallback(auth, now, ownSid, url);
  // The link is over from exp itself on: with exp 1000, now 999 still signs and now 1000 returns
  // the plain address, authorisation unchanged.
  if (now >= auth.exp) co_return LinkResolved{url, auth, false};
  const QString token = linkAccessToken(auth.token, ownSid, auth.exp, now, url, auth.ext);
  co_return LinkResolved{linkSignedUrl(url, token, auth.exp, auth.ext, now, ownSid), auth, false};
}

QCoro::Task<LinkResolved> LinkCallbacks::resolveThroughCallback(LinkAuthInfo auth, qint64 now, QString ownSid,
                                                                QString url) {
  Json request{{"sid", utf8(ownSid)}, {"exp", auth.exp}, {"iat", now}, {"url", utf8(linkSignUrl(url))},
               {"access_token", utf8(linkAccessToken(auth.token, ownSid, auth.exp, now, url, auth.ext))},
               {"ext", utf8(auth.ext)}, {"action", "access"}};
  const QByteArray body = dumped(request);
  AccessReply reply;
  // Covers the post and the verification, so a bad signature ends just like a time-out: the plain
  // address opens, the message keeps its authorisation, and only the type of the error is logged.
  try {
    const QString replyText = co_await postLinkCallback(auth.callback, body);
    reply = verifiedAccessReply(replyText, now, auth);
  } catch (...) {
    relayLog(QStringLiteral("link callback failed: ") + logType(std::current_exception()));
    co_return LinkResolved{url, auth, false};
  }
  // No authorisation together with changed set tells the caller to remove the stored one from the
  // message.
  if (reply.expired) co_return LinkResolved{url, std::nullopt, true};

  LinkAuthInfo kept = auth;
  if (reply.genToken) {
    kept.token = *reply.genToken;
    kept.exp = *reply.exp;
  }
  if (reply.callbackUrl) kept.callback = *reply.callbackUrl;
  // A new token counts as a change even if it equals the old one; a callback address only counts
  // when it differs.
  const bool changed = reply.genToken.has_value() || kept.callback != auth.callback;
  // The callback's own access token comes first. Without one it is computed from the kept token
  // and expiry, the same expiry that goes into the signed address.
  const QString token = reply.accessToken.value_or(linkAccessToken(kept.token, ownSid, kept.exp, now, url, auth.ext));
  co_return LinkResolved{linkSignedUrl(url, token, kept.exp, auth.ext, now, ownSid), changed ? kept : auth, changed};
}

}  // namespace velaro::app
