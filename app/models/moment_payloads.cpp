/*
 * Turns a moment's content, key, action and delete payloads into JSON bytes and back. Each encoder
 * starts from payload(), which sets the version and id, and adds its own keys without checking any
 * limit; the limits are applied on reading. Each decoder runs inside refusedAsNone():
 * parsedObject() takes the bytes apart, the checks leave through refuse(), and the JsonError ends
 * there as an empty optional.
 */
#include "models/moment_payloads.h"

#include <algorithm>

#include "models/graphemes.h"
#include "models/json_keys.h"
#include "models/message_json.h"

namespace velaro::app::models {

namespace {

constexpr qsizetype maxIdLength = 64;
constexpr qsizetype maxMedia = 9;
constexpr qsizetype maxContentText = 2'000;
constexpr qsizetype maxCommentGraphemes = 500;

constexpr auto versionKey = "v";
constexpr auto idKey = "id";
constexpr auto tsKey = "ts";
constexpr auto textKey = "text";
constexpr auto mediaKey = "media";
constexpr auto opKey = "op";
constexpr auto cidKey = "cid";
constexpr auto reKey = "re";
constexpr auto deleteKey = "del";

// A payload the decoders do not take; caught at their boundary like any
// unreadable value.
[[noreturn]] void refuse() { throw JsonError(JsonError::Kind::format, "refused moment payload"); }

Json payload(const QString& id) {
  Json out = Json::object();
  out[versionKey] = 1;
  writeValue<Required>(out, idKey, id);
  return out;
}

// Bytes that do not parse and valid JSON of another shape, such as an array, are both refused, so
// the decoders can look up keys straight away.
Json parsedObject(QByteArrayView bytes) {
  auto parsed = parseJson(bytes);
  if (!parsed || !parsed->is_object()) refuse();
  return std::move(*parsed);
}

// A text of 1 to 64 UTF-16 code units.
QString shortId(const Json& value) {
  if (!value.is_string()) refuse();
  QString id = textOf(value);
  if (id.isEmpty() || id.size() > maxIdLength) refuse();
  return id;
}

// A missing key gives none, but a present one with a bad value refuses the whole payload: an
// action whose "cid" is 5 or "" is no action at all, not an action without a comment id.
std::optional<QString> optionalShortId(const Json& object, const char* key) {
  const Json* value = presentValue(object, key);
  if (!value) return std::nullopt;
  return shortId(*value);
}

std::int64_t payloadTime(const Json& object) {
  const Json* value = presentValue(object, tsKey);
  if (!value) refuse();
  // Both ends are allowed: 0 and maxTimeMilliseconds pass, -1 does not.
  const std::int64_t ts = integerOf(*value);
  if (ts < 0 || ts > maxTimeMilliseconds) refuse();
  return ts;
}

bool allowedInMoment(const MediaInfo& media) { return media.kind == u"image" || media.kind == u"video"; }

bool isKnownAction(const QString& op) {
  return op == u"like" || op == u"unlike" || op == u"comment" || op == u"uncomment";
}

// Runs a decoder; a refusal or any unreadable value gives none.
template <class Decode>
auto refusedAsNone(Decode decode) -> std::optional<decltype(decode())> {
  // Only JsonError becomes none; any other exception goes on to the caller, so a check in a
  // decoder must fail through refuse() or a JsonError.
  try {
    return decode();
  } catch (const JsonError&) {
    return std::nullopt;
  }
}

}  // namespace

QByteArray encodeMomentContent(const QString& id, std::int64_t ts, const QString& text,
                               const QList<MediaInfo>& media) {
  Json out = payload(id);
  out[tsKey] = ts;
  writeValue<Always>(out, textKey, text);
  writeValue<Always>(out, mediaKey, media);
  return jsonBytes(out);
}

std::optional<MomentContent> decodeMomentContent(QByteArrayView bytes, const QString& expectedId) {
  return refusedAsNone([&] {
    const Json object = parsedObject(bytes);
    const Json* id = presentValue(object, idKey);
    // The id inside must be the one the caller expects, so the content of one moment cannot be
    // shown as that of another.
    if (!id || !id->is_string() || textOf(*id) != expectedId) refuse();
    MomentContent content;
    readValue<Always>(object, textKey, content.text);
    readValue<Always>(object, mediaKey, content.media);
    // Media is refused as a whole while text is only cut: ten images give none, but a text of
    // 2,500 units keeps 2,000. An empty media list passes both checks, so a moment may be text
    // alone.
    if (content.media.size() > maxMedia || !std::ranges::all_of(content.media, allowedInMoment)) refuse();
    content.text.truncate(maxContentText);
    return content;
  });
}

QByteArray encodeMomentKey(const QString& id, std::int64_t ts, const MomentPointer& pointer) {
  Json out = payload(id);
  out[tsKey] = ts;
  // The pointer's keys sit at the top level of the payload.
  const Json pointerKeys = MomentPointer::toJson(pointer);
  // Assignment would replace a key of the same name; the pointer's url, key, sha and size must
  // therefore stay distinct from v, id and ts.
  for (const auto& [name, value] : pointerKeys.items()) out[name] = value;
  return jsonBytes(out);
}

std::optional<MomentKey> decodeMomentKey(QByteArrayView bytes) {
  return refusedAsNone([&] {
    const Json object = parsedObject(bytes);
    const Json* id = presentValue(object, idKey);
    if (!id) refuse();
    // The pointer is read from the payload itself, where its keys were written. Its own checks
    // throw JsonError, so a pointer out of range gives no key.
    return MomentKey{
        .id = shortId(*id), .pointer = MomentPointer::fromJson(object), .ts = payloadTime(object)};
  });
}

QByteArray encodeMomentAction(const QString& id, const QString& op, std::int64_t ts,
                              const MomentActionExtras& extras) {
  Json out = payload(id);
  writeValue<Required>(out, opKey, op);
  out[tsKey] = ts;
  writeValue<WhenPresent>(out, cidKey, extras.cid);
  writeValue<WhenNotEmpty>(out, textKey, extras.text);
  writeValue<WhenPresent>(out, reKey, extras.re);
  return jsonBytes(out);
}

std::optional<MomentAction> decodeMomentAction(QByteArrayView bytes) {
  return refusedAsNone([&] {
    const Json object = parsedObject(bytes);
    const Json* id = presentValue(object, idKey);
    const Json* op = presentValue(object, opKey);
    // A key or delete body carries no "op" and ends here, which lets a receiver go on to try the
    // next decoder.
    if (!id || !op || !op->is_string()) refuse();
    MomentAction action{.cid = optionalShortId(object, cidKey),
                        .id = shortId(*id),
                        .op = textOf(*op),
                        .re = optionalShortId(object, reKey),
                        .ts = payloadTime(object)};
    if (!isKnownAction(action.op)) refuse();
    readValue<Always>(object, textKey, action.text);
    // The cut comes before the check for a blank text, so the check judges what is kept: 500
    // spaces followed by a word are refused as a comment.
    action.text = firstGraphemes(action.text, maxCommentGraphemes);
    const bool comment = action.op == u"comment";
    // Adding and withdrawing a comment both name it by its id; a like or unlike needs none.
    if ((comment || action.op == u"uncomment") && !action.cid) refuse();
    if (comment && action.text.trimmed().isEmpty()) refuse();
    return action;
  });
}

QByteArray encodeMomentDelete(const QString& id) {
  Json out = payload(id);
  out[deleteKey] = true;
  return jsonBytes(out);
}

std::optional<QString> decodeMomentDelete(QByteArrayView bytes) {
  return refusedAsNone([&] {
    const Json object = parsedObject(bytes);
    const Json* id = presentValue(object, idKey);
    const Json* del = presentValue(object, deleteKey);
    // Only the boolean true counts as a delete. The type is checked first because get<bool>()
    // throws an error of its own on any other type.
    if (!id || !del || !del->is_boolean() || !del->get<bool>()) refuse();
    return shortId(*id);
  });
}

}  // namespace velaro::app::models
