/*
 * Converts messages and the records they carry to JSON and back through tables that tie a JSON
 * name to a member, a condition for writing it and, for some, a codec of its own. The small tables
 * serve the nested records, and messageKeys covers Message::Fields as a whole. Writing takes the
 * fields out of a Message; reading fills a Fields and wraps it in a new Message. Call notes take a
 * separate path for reading, because an unknown status must give no note at all.
 */
#include "models/message_json.h"

#include "models/json_keys.h"

namespace velaro::app::models {

namespace {

constexpr auto mediaKeys = std::tuple{
    key<Required>("kind", &MediaInfo::kind),
    key<Required>("url", &MediaInfo::url),
    key<Required>("fileKey", &MediaInfo::file_key),
    key<Required>("ctSha256", &MediaInfo::ct_sha256),
    key<Required>("ctSize", &MediaInfo::ct_size),
    key<Required>("name", &MediaInfo::name),
    key<Required>("mime", &MediaInfo::mime),
    key<Required>("size", &MediaInfo::size),
    key<Required>("width", &MediaInfo::width),
    key<Required>("height", &MediaInfo::height),
    key<Required>("durationMs", &MediaInfo::duration_ms),
    key<Required>("thumb", &MediaInfo::thumb),
    key<Required>("expires", &MediaInfo::expires),
    key<Always>("caption", &MediaInfo::caption),
    key<WhenSet, Lenient<bool>>("sticker", &MediaInfo::sticker),
};

constexpr auto locationKeys = std::tuple{
    key<Required>("lat", &LocationInfo::lat),           key<Required>("lng", &LocationInfo::lng),
    key<WhenAboveZero>("acc", &LocationInfo::accuracy), key<WhenNotEmpty>("name", &LocationInfo::name),
    key<WhenNotEmpty>("addr", &LocationInfo::addr),
};

constexpr auto cardKeys = std::tuple{
    key<Required>("sid", &CardInfo::sid),           key<WhenNotEmpty>("u", &CardInfo::username),
    key<WhenNotEmpty>("invite", &CardInfo::invite), key<WhenNotEmpty>("avatar", &CardInfo::avatar),
    key<WhenNotEmpty>("n", &CardInfo::nickname),
};

// The JSON names needn't match the members: "gen" holds token. Text already stored carries the
// JSON names, so changing one here cuts off older records, while renaming a member does not.
constexpr auto linkAuthKeys = std::tuple{
    key<Required>("gen", &LinkAuthInfo::token),
    key<Required>("exp", &LinkAuthInfo::exp),
    key<WhenNotEmpty>("cb", &LinkAuthInfo::callback),
    key<WhenNotEmpty>("ext", &LinkAuthInfo::ext),
};

// These three entries have names of their own so that callNoteFromJson can read them without
// "status", which it decodes itself; callNoteKeys adds the status for writing.
constexpr auto callOutKey = key<Always>("out", &CallNote::out);
constexpr auto callVideoKey = key<Always>("video", &CallNote::video);
constexpr auto callMsKey = key<WhenAboveZero>("ms", &CallNote::ms);
constexpr auto callNoteKeys =
    std::tuple{callOutKey, callVideoKey, key<Always>("status", &CallNote::status), callMsKey};

// A call note is read only from an object with a known status; anything
// else leaves the message without one.
struct LenientCallNote {
  // Dereferences without a check, so it must run only for a note that is present; the "call" entry
  // pairs it with WhenPresent for that reason.
  static Json write(const std::optional<CallNote>& note) { return callNoteToJson(*note); }
  static void read(const Json& json, std::optional<CallNote>& note) {
    // With "call": 5 the note stays as it was; an object whose status is unknown sets it to none.
    // The test comes first because callNoteFromJson demands an object.
    if (json.is_object()) note = callNoteFromJson(json);
  }
};

// "editOp" goes with "editTs", even when it is empty.
struct WhenEdited {
  static constexpr bool required = false;
  // Looks at the whole message, not just the id it is asked about: editTs 1000 with an empty
  // editOp still writes the key, while editTs 0 leaves it out even if editOp has text.
  static bool write(const Message::Fields& message, const QString&) { return message.editTs > 0; }
};

using M = Message::Fields;
// Both the Json and the direct text of a message come from this table, so an entry added here
// reaches the two alike. A field of Message::Fields without an entry is lost when a message is
// stored and read back. A condition should skip only values equal to the field's default, such as
// 0 for burnTtl, since a left-out key can't bring back anything else.
constexpr auto messageKeys = std::tuple{
    key<Required>("id", &M::id),
    key<Required>("out", &M::out),
    key<Required>("at", &M::at),
    key<WhenNotEmpty>("text", &M::text),
    key<WhenPresent>("media", &M::media),
    key<WhenSet>("system", &M::system),
    key<WhenSet>("recalled", &M::recalled),
    key<WhenAboveZero>("burnTtl", &M::burnTtl),
    key<WhenPresent>("openedAt", &M::openedAt),
    key<WhenPresent, Lenient<std::optional<BurnEnd>>>("burned", &M::burned),
    key<WhenSet>("receiptPending", &M::receiptPending),
    key<WhenPresent>("sealed", &M::sealed),
    key<WhenNotEmpty>("pinHint", &M::pinHint),
    key<WhenAboveZero>("pinFails", &M::pinFails),
    key<WhenAboveZero>("editTs", &M::editTs),
    key<WhenEdited>("editOp", &M::editOp),
    key<WhenNotEmpty>("from", &M::from),
    key<WhenNotEmpty>("mentions", &M::mentions),
    key<WhenNotEmpty, Lenient<QString>>("notice", &M::notice),
    key<WhenNotEmpty>("reply", &M::reply),
    key<WhenPresent>("loc", &M::location),
    key<WhenSet>("link", &M::link),
    key<WhenPresent>("card", &M::card),
    key<WhenPresent>("linkAuth", &M::linkAuth),
    key<WhenPresent, LenientCallNote>("call", &M::call),
    key<WhenNotEmpty>("stt", &M::stt),
    key<WhenNotEmpty>("tr", &M::tr),
};

}  // namespace

Json mediaInfoToJson(const MediaInfo& media) { return writeObject(media, mediaKeys); }
MediaInfo mediaInfoFromJson(const Json& json) { return readObject<MediaInfo>(json, mediaKeys); }

Json locationToJson(const LocationInfo& location) { return writeObject(location, locationKeys); }
LocationInfo locationFromJson(const Json& json) { return readObject<LocationInfo>(json, locationKeys); }

Json cardToJson(const CardInfo& card) { return writeObject(card, cardKeys); }
CardInfo cardFromJson(const Json& json) { return readObject<CardInfo>(json, cardKeys); }

Json linkAuthToJson(const LinkAuthInfo& auth) { return writeObject(auth, linkAuthKeys); }
LinkAuthInfo linkAuthFromJson(const Json& json) { return readObject<LinkAuthInfo>(json, linkAuthKeys); }

Json callNoteToJson(const CallNote& note) { return writeObject(note, callNoteKeys); }

std::optional<CallNote> callNoteFromJson(const Json& json) {
  // Status is settled before anything else is read, so an unknown name ends the read with no note
  // rather than one showing the default, talked.
  const auto status = enumAt<CallNoteStatus>(requireObject(json), "status");
  if (!status) return std::nullopt;
  // The other fields start from CallNote's defaults, which matters for "ms": it is written only
  // above zero, and 0 means the call never connected.
  CallNote note{.status = *status};
  readKeys(json, note, std::tuple{callOutKey, callVideoKey, callMsKey});
  return note;
}

Json messageToJson(const Message& message) { return writeObject(message.fields(), messageKeys); }
// Must use the same fields and table as messageToJson, or the log line would stop matching that
// Json's text.
QByteArray messageJsonText(const Message& message) { return writeObjectText(message.fields(), messageKeys); }
// Message has no setters, so the fields are read in full first and then handed over as one.
Message messageFromJson(const Json& json) { return Message(readObject<Message::Fields>(json, messageKeys)); }

}  // namespace velaro::app::models
