/*
 * Carries payloads larger than inlineMax through the blob store and reads them back. A big queue
 * message is uploaded as it is and named by URL and hash; a big system payload is first encrypted
 * under a fresh key, and a small JSON body with URL, key, hash and size travels in its place.
 * Reading goes in a fixed order: the URL must belong to the relay before anything is fetched, and
 * the hash must match before the bytes are decrypted or returned. Content that cannot become good
 * gives an empty result, whereas a failed download is kept apart so that it can be repeated.
 */
#include <nlohmann/json.hpp>

#include "bindings/files.h"
#include "bindings/storage.h"
#include "l10n/localisation.h"
#include "models/base64url.h"
#include "runtime/log.h"
#include "services/messaging/group/group_messenger.h"
#include "services/messaging/key_copies.h"

// Payloads above the inline limit travel as blobs: queue items by reference,
// big system payloads as an encrypted file named by a "group_ref" body.
namespace velaro::app::messaging {

namespace {

using PlainJson = nlohmann::json;

QString b64(const QByteArray& bytes) { return QString::fromLatin1(models::toBase64Url(bytes)); }

// Reads a missing or mistyped member as empty text. For a hash that is enough to refuse the item,
// since the encoded SHA-256 it is compared with is never empty.
QString textOf(const PlainJson& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return {};
  return QString::fromStdString(found->get<std::string>());
}

// A body member that is not there or not of its type ends the reading.
struct BadBody {};

QString requiredText(const PlainJson& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) throw BadBody{};
  return QString::fromStdString(found->get<std::string>());
}

struct RefBody {
  QString kind;
  QString url;
  QByteArray key;
  QByteArray sha;
  // Length of the ciphertext, as _wrapBig writes it, not of the payload inside.
  qint64 size = 0;
};

std::optional<RefBody> readRefBody(const QByteArray& body) {
  // With exceptions switched off, malformed JSON yields a discarded value, which is not an object
  // and so ends at the next line.
  const PlainJson json = PlainJson::parse(body.toStdString(), nullptr, false);
  if (!json.is_object()) return std::nullopt;
  try {
    RefBody ref{.kind = requiredText(json, "kind"),
                .url = requiredText(json, "url"),
                .key = GroupMessenger::_b64(requiredText(json, "key")),
                .sha = GroupMessenger::_b64(requiredText(json, "sha"))};
    const auto size = json.find("size");
    if (size == json.end() || !size->is_number_integer()) return std::nullopt;
    ref.size = size->get<qint64>();
    return ref;
  } catch (const BadBody&) {
    return std::nullopt;
  }
}

}  // namespace

GroupBlobs& GroupMessenger::fileTransfer() const {
  if (!blobs_) throw StateError(QStringLiteral("no file transfer"));
  return *blobs_;
}

// The keys are copied so that an upload does not depend on the account still having its device
// after a suspension.
GroupMessenger::Uploader GroupMessenger::_uploader(const models::SubAccount& account) const {
  if (!blobs_ || !account.device()) throw StateError(t(QStringLiteral("账号还没有连上中继")));
  return {*blobs_, copyDeviceKeys(*account.device())};
}

// An empty result means the message goes inline; a message of exactly inlineMax bytes still does.
// The hash covers the uploaded bytes themselves, which is what _dataOf compares after its
// download.
QCoro::Task<std::optional<GroupRef>> GroupMessenger::_refOf(AccountPtr account, QByteArray message) {
  if (message.size() <= inlineMax) co_return std::nullopt;
  Uploader uploader = _uploader(*account);
  const QByteArray sha = sha256({.data = message});
  auto uploading = uploader.blobs.upload(account->sid(), copySecret(uploader.keys.dk_seed), message.size(), message, sha);
  const QString url = co_await std::move(uploading);
  relayLog(QStringLiteral("group msg %1B sent as a file").arg(message.size()));
  co_return GroupRef{.url = url, .ctSha256 = sha};
}

// Returns the kind and body to send: the pair as given when it fits inline, otherwise "group_ref"
// with the JSON body. The body is remembered by the payload's address, so sending the same shared
// welcome to several contacts one after another encrypts and uploads it once.
QCoro::Task<std::pair<QString, QByteArray>> GroupMessenger::_wrapBig(AccountPtr account, QString kind,
                                                                     std::shared_ptr<const QByteArray> payload) {
  if (payload->size() <= inlineMax) co_return std::pair{kind, *payload};
  // Must come before the lookup. The map is keyed by address, and a new payload could be allocated
  // where a freed one was; without this step it would be sent with the reference to the old file.
  std::erase_if(bigRefs_, [](const auto& entry) { return entry.second.first.expired(); });
  if (const auto found = bigRefs_.find(payload.get()); found != bigRefs_.end()) {
    co_return std::pair{QStringLiteral("group_ref"), QByteArray(found->second.second)};
  }
  Uploader uploader = _uploader(*account);
  QByteArray key = randomKey({});
  auto encrypting = encryptFile({.key = key, .plaintext = *payload});
  const EncryptedFile file = co_await std::move(encrypting);
  // The store is told the size of the plaintext here, while "size" in the body below is that of
  // the ciphertext, because _openBig hands it to the download as the expected size.
  auto uploading =
      uploader.blobs.upload(account->sid(), copySecret(uploader.keys.dk_seed), payload->size(), file.ct, file.ct_sha256);
  const QString url = co_await std::move(uploading);
  relayLog(QStringLiteral("%1 %2B sent as a file").arg(kind).arg(payload->size()));
  nlohmann::ordered_json body = {{"kind", kind.toStdString()},
                                 {"url", url.toStdString()},
                                 {"key", b64(key).toStdString()},
                                 {"sha", b64(file.ct_sha256).toStdString()},
                                 {"size", file.ct.size()}};
  key.fill('\0');
  const QByteArray bodyBytes = QByteArray::fromStdString(body.dump());
  // The weak pointer lets the entry lapse with the payload instead of keeping the welcome in
  // memory.
  bigRefs_.insert_or_assign(payload.get(), std::pair{std::weak_ptr<const QByteArray>(payload), bodyBytes});
  co_return std::pair{QStringLiteral("group_ref"), QByteArray(bodyBytes)};
}

// The contact receives either "group_welcome" or "group_ref", depending on the size; the receiving
// side has to handle both.
QCoro::Task<void> GroupMessenger::_sendBig(AccountPtr account, FriendPtr contact,
                                           std::shared_ptr<const QByteArray> welcome) {
  auto wrapping = _wrapBig(account, QStringLiteral("group_welcome"), std::move(welcome));
  const auto [kind, payload] = co_await std::move(wrapping);
  co_await links_.sendSystemByMk(account, contact, kind, payload);
}

// Yields the inner kind and the decrypted payload. A malformed body, a foreign URL, an expired
// file, a wrong hash or a failed decryption gives an empty result, as a repeat would not help.
// After a download error, a caller that passed retry gets a resubscription and FetchLater, and one
// that did not gets the error itself.
QCoro::Task<std::optional<std::pair<QString, QByteArray>>> GroupMessenger::_openBig(QByteArray body,
                                                                                    std::optional<Retry> retry) {
  const std::optional<RefBody> ref = readRefBody(body);
  if (!ref || ref->key.isEmpty() || ref->sha.isEmpty()) co_return std::nullopt;
  GroupBlobs& blobs = fileTransfer();
  // A peer may only point us at the relay's own blob store.
  if (!blobs.isRelayBlobUrl(ref->url)) {
    _ignore(QStringLiteral("group_ref outside the relay's blob store"));
    co_return std::nullopt;
  }
  std::optional<QByteArray> ct;
  std::exception_ptr failure;
  try {
    auto downloading = blobs.download(ref->url, ref->size);
    ct = co_await std::move(downloading);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (!retry) std::rethrow_exception(failure);
    relayLog(QStringLiteral("group_ref download failed: ") + logErr(failure));
    _resubscribeLater(retry->account, retry->group);
    throw FetchLater();
  }
  // Checked before decryption, so altered bytes never reach decryptFile.
  if (!ct || b64(sha256({.data = *ct})) != b64(ref->sha)) co_return std::nullopt;
  std::optional<QByteArray> plain;
  try {
    auto decrypting = decryptFile({.key = ref->key, .ciphertext = *ct});
    plain = co_await std::move(decrypting);
  } catch (const std::exception&) {
    plain.reset();
  }
  if (!plain) co_return std::nullopt;
  co_return std::pair{ref->kind, *plain};
}

// Gives the bytes of a queue item. Inline "data" takes precedence: if it is present but not a
// string, the item is refused without looking at "data_ref".
QCoro::Task<std::optional<QByteArray>> GroupMessenger::_dataOf(AccountPtr account, GroupPtr group, nlohmann::json item) {
  if (const auto data = item.find("data"); data != item.end()) {
    if (!data->is_string()) co_return std::nullopt;
    co_return _b64(QString::fromStdString(data->get<std::string>()));
  }
  const auto ref = item.find("data_ref");
  if (ref == item.end() || !ref->is_object()) co_return std::nullopt;
  GroupBlobs& blobs = fileTransfer();
  const QString where = QStringLiteral("group %1 seq=%2 data_ref").arg(logSid(group->gid)).arg(item.value("seq", 0LL));
  const QString url = textOf(*ref, "url");
  if (!blobs.isRelayBlobUrl(url)) {
    relayLog(where + QStringLiteral(" outside the relay's blob store"));
    co_return std::nullopt;
  }
  std::optional<QByteArray> bytes;
  std::exception_ptr failure;
  try {
    // No size is read from the reference, so the fixed maxDataRefBytes stands in as the expected
    // size.
    auto downloading = blobs.download(url, maxDataRefBytes);
    bytes = co_await std::move(downloading);
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    relayLog(where + QStringLiteral(" download failed: ") + logErr(failure));
    _resubscribeLater(account, group);
    // Thrown instead of returning empty, because an empty result would tell the caller that the
    // item is unusable when it merely could not be fetched.
    throw FetchLater();
  }
  if (!bytes) {
    relayLog(where + QStringLiteral(" expired"));
    co_return std::nullopt;
  }
  if (b64(sha256({.data = *bytes})) != textOf(*ref, "ct_sha256")) {
    relayLog(where + QStringLiteral(" hash mismatch"));
    co_return std::nullopt;
  }
  co_return bytes;
}

}  // namespace velaro::app::messaging
