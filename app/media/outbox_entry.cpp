/*
 * Turns a queued file into the view that conversations show, and into JSON for the saved outbox
 * and back. The target is saved by its ids and looked up again in the account at load time, so an
 * entry comes back only while its target exists. The small readers give none, an empty text or 0
 * for a missing or mistyped field, which leaves entryFromJson to decide what is required.
 */
#include "media/outbox_entry.h"

#include <QRegularExpression>

namespace velaro::app::media {
namespace {

using models::Json;

std::string base64(const QByteArray& bytes) { return bytes.toBase64().toStdString(); }

// Decoding is strict: one invalid Base64 character makes the whole value none instead of yielding
// damaged bytes.
std::optional<QByteArray> bytesAt(const Json& object, const char* key) {
  const Json* value = models::presentValue(object, key);
  if (!value || !value->is_string()) return std::nullopt;
  auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(value->get<std::string>()),
                                                QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) return std::nullopt;
  return *decoded;
}

QString entryTextAt(const Json& object, const char* key) {
  const Json* value = models::presentValue(object, key);
  return value && value->is_string() ? models::textOf(*value) : QString();
}

// A number with a fraction, such as 12.5, is no integer to the parser and reads as 0.
qint64 integerAt(const Json& object, const char* key) {
  const Json* value = models::presentValue(object, key);
  return value && value->is_number_integer() ? models::integerOf(*value) : 0;
}

}  // namespace

OutboxItem OutboxEntry::item() const {
  return OutboxItem{.id = id,
                    .name = name,
                    .mime = mime,
                    .size = size,
                    .thumb = thumb,
                    .poster = poster,
                    .aspect = aspect,
                    .state = state,
                    .progress = state == OutboxState::uploading ? progress : std::nullopt,
                    .error = error,
                    .burn = burn > 0};
}

// State, error, progress and a finished upload are left out, so a restored entry is uploaded again
// from its copy. The three cipher fields are written together, and only when fileKey is set.
Json OutboxEntry::toJson() const {
  Json json{{"id", id.toStdString()},
            {"target", targetToJson(target)},
            {"name", name.toStdString()},
            {"mime", mime.toStdString()},
            {"size", size},
            {"burn", burn},
            {"pin", pin},
            {"reply", reply.toStdString()},
            {"file", file.value_or(QString()).toStdString()}};
  if (!thumb.isEmpty()) json["thumb"] = base64(thumb);
  if (aspect) json["aspect"] = *aspect;
  if (fileKey) {
    json["fk"] = base64(*fileKey);
    json["sha"] = base64(ctSha256.value_or(QByteArray()));
    json["cts"] = ctSize;
  }
  return json;
}

std::shared_ptr<OutboxEntry> entryFromJson(const std::shared_ptr<models::SubAccount>& account, const Json& json) {
  if (!json.is_object()) return nullptr;
  const Json* target = models::presentValue(json, "target");
  std::optional<OutboxTarget> resolved = target ? targetFromJson(*account, *target) : std::nullopt;
  const QString file = entryTextAt(json, "file");
  const QString id = entryTextAt(json, "id");
  // These three are required; the other fields fall back to their defaults.
  if (!resolved || file.isEmpty() || id.isEmpty()) return nullptr;

  auto entry = std::make_shared<OutboxEntry>();
  entry->id = id;
  entry->account = account;
  entry->target = std::move(*resolved);
  // The key is not saved but worked out again; the same ids give the same text.
  entry->key = convKey(entry->target, *account);
  entry->name = entryTextAt(json, "name");
  entry->mime = entryTextAt(json, "mime");
  entry->size = integerAt(json, "size");
  entry->burn = integerAt(json, "burn");
  const Json* pin = models::presentValue(json, "pin");
  entry->pin = pin && pin->is_boolean() && pin->get<bool>();
  entry->reply = entryTextAt(json, "reply");
  entry->file = file;
  entry->thumb = bytesAt(json, "thumb").value_or(QByteArray());
  const Json* aspect = models::presentValue(json, "aspect");
  if (aspect && aspect->is_number()) entry->aspect = aspect->get<double>();
  entry->fileKey = bytesAt(json, "fk");
  entry->ctSha256 = bytesAt(json, "sha");
  entry->ctSize = integerAt(json, "cts");
  // networkFailure stays false, so retryNetworkFailures passes a restored entry over and it waits
  // for a retry by id.
  entry->state = OutboxState::failed;
  return entry;
}

// The result becomes part of the copy's file name, hence the narrow character set. "Photo.JPG"
// gives ".jpg" and "a.tar.gz" gives ".gz"; "x.extension" gives nothing, as nine letters are too
// many.
QString copyExtension(const QString& name) {
  static const QRegularExpression shortAlphanumeric(QStringLiteral("^[a-z0-9]{1,8}$"));
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0 || dot == name.size() - 1) return {};
  const QString extension = name.mid(dot + 1).toLower();
  if (!shortAlphanumeric.match(extension).hasMatch()) return {};
  return QLatin1Char('.') + extension;
}

}  // namespace velaro::app::media
