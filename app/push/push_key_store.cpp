/*
 * Makes push keys and keeps one in the secret store as base64url text, next to the token it was
 * made for. keyFor gives the stored key back when the stored token matches, and otherwise
 * generates a new pair, stores it and returns the key. Callers get raw key bytes; the text form
 * stays between this code and the store.
 */
#include "push/push_key_store.h"

#include <QRandomGenerator>
#include <array>

#include "runtime/log.h"
#include "secret_store/secret_entries.h"

namespace velaro::app {
namespace {

constexpr std::size_t kPushKeyBytes = 32;

SecretBytes base64UrlOf(const SecretBytes& key) {
  QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(key.data()), static_cast<qsizetype>(key.size()))
                        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
  SecretBytes out = SecretBytes::copyOf(text);
  // Overwrites the plain buffer, as the key text lives on in the SecretBytes copy.
  text.fill('\0');
  return out;
}

}  // namespace

SecretBytes newPushKey() {
  // Filled in whole 32-bit words: 32 / 4 = 8 of them.
  std::array<quint32, kPushKeyBytes / sizeof(quint32)> words{};
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  SecretBytes key = SecretBytes::copyOf(QByteArrayView(reinterpret_cast<const char*>(words.data()), kPushKeyBytes));
  words.fill(0);
  return key;
}

QCoro::Task<std::optional<SecretBytes>> SecurePushKeyStore::current() {
  const std::optional<SecretBytes> stored = co_await store_.read(kPushKeyEntry);
  if (!stored) co_return std::nullopt;
  QByteArray text = stored->view().toByteArray();
  auto decoded =
      QByteArray::fromBase64Encoding(text, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
  text.fill('\0');
  // Text that is not valid base64url reads as no key, so keyFor replaces it with a new one.
  if (!decoded) co_return std::nullopt;
  SecretBytes key = SecretBytes::copyOf(*decoded);
  decoded.decoded.fill('\0');
  co_return key;
}

QCoro::Task<SecretBytes> SecurePushKeyStore::keyFor(QString token) {
  // this-> is needed because the local variable already hides the method of the same name.
  std::optional<SecretBytes> current = co_await this->current();
  if (current) {
    const std::optional<SecretBytes> storedToken = co_await store_.read(kPushTokenEntry);
    if (storedToken && storedToken->view() == token.toUtf8()) co_return std::move(*current);
  }
  SecretBytes key = newPushKey();
  SecretBytes keyText = base64UrlOf(key);
  // The key goes first. If the second write fails, the new token is not stored, so the next call
  // for it makes another key. The other way round, a failure in between would pair the new token
  // with the previous key.
  co_await store_.write(kPushKeyEntry, std::move(keyText));
  SecretBytes tokenText = SecretBytes::copyOf(token.toUtf8());
  co_await store_.write(kPushTokenEntry, std::move(tokenText));
  relayLog(QStringLiteral("push key: new for this token"));
  co_return key;
}

}  // namespace velaro::app
