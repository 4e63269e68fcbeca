/*
 * Translates a message text through the blob client and maps its failures to the kinds that
 * TranslateError knows. translate gets the client anew on each call, copies what it needs from the
 * account, cuts the text and awaits the relay's answer. translateErrorOf then sorts a failure, and
 * one it does not recognise goes on to the caller unchanged. sameLanguage stands apart and
 * compares two language tags.
 */
#include "media/blob_relay_translator.h"

#include <exception>
#include <optional>

#include "network/transport_errors.h"
#include "relay_client/relay_exception.h"

namespace velaro::app::media {
namespace {

using Kind = TranslateError::Kind;

// Rethrows the stored exception only to sort it by type; none means that it is no refusal or
// network failure.
std::optional<TranslateError> translateErrorOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const RelayException& refusal) {
    const QString detail = QStringLiteral("%1 %2").arg(refusal.status()).arg(refusal.code());
    if (refusal.status() == 429) {
      return TranslateError(refusal.code() == u"quota_exhausted" ? Kind::busy : Kind::userLimit, detail);
    }
    return TranslateError(refusal.status() == 503 ? Kind::unavailable : Kind::failed, detail);
  } catch (const TimeoutException&) {
    return TranslateError(Kind::network, QStringLiteral("timeout"));
  } catch (const NetworkIoError& lost) {
    return TranslateError(Kind::network, lost.message());
  } catch (...) {
    return std::nullopt;
  }
}

// Expects a tag already in lower case, as sameLanguage passes it.
bool isTraditional(const QString& tag) { return tag == u"zh-tw" || tag == u"zh-hk" || tag == u"zh-hant"; }

}  // namespace

QCoro::Task<Translation> BlobRelayTranslator::translate(std::shared_ptr<models::SubAccount> account, QString text,
                                                        QString target) {
  BlobClient* client = client_ ? client_() : nullptr;
  if (!client || !account->device()) throw TranslateError(Kind::unavailable);
  const QString sid = account->sid();
  // A copy of its own, so the request does not depend on the account's device staying the same
  // during the await.
  const SecretBytes seed = SecretBytes::copyOf(account->device()->dk_seed.view());
  // With 2,500 units the last one kept is at index 1,999; if that is a high surrogate, its partner
  // at 2,000 would be lost, so only 1,999 units stay. A text of exactly 2,000 units is left alone.
  if (text.size() > kMaxTranslatedChars) {
    // Never half a surrogate pair: the relay would get a broken character.
    text.truncate(text.at(kMaxTranslatedChars - 1).isHighSurrogate() ? kMaxTranslatedChars - 1 : kMaxTranslatedChars);
  }

  std::exception_ptr failure;
  try {
    const app::Translation done = co_await client->translate(sid, seed, std::move(target), std::move(text));
    co_return Translation{done.source, done.text};
  } catch (...) {
    failure = std::current_exception();
  }
  if (std::optional<TranslateError> refused = translateErrorOf(failure)) throw *refused;
  std::rethrow_exception(failure);
}

// en-US and en-GB are the same, both being en; zh-TW and zh-Hant are the same, zh-CN and zh-TW are
// not. An empty source, a language not known, is never the same, even as an empty target.
bool sameLanguage(const QString& source, const QString& target) {
  const QString from = source.toLower();
  const QString to = target.toLower();
  if (from.isEmpty()) return false;
  if (from == to) return true;
  const bool fromChinese = from.startsWith(u"zh");
  const bool toChinese = to.startsWith(u"zh");
  if (!fromChinese && !toChinese) return from.section(QLatin1Char('-'), 0, 0) == to.section(QLatin1Char('-'), 0, 0);
  if (fromChinese != toChinese) return false;
  return isTraditional(from) == isTraditional(to);
}

}  // namespace velaro::app::media
