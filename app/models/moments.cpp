/*
 * Lays out moments, their likes, comments and notices, and friends' feeds as JSON through tuples
 * that tie each key to a member; writeObject() and readObject() use the same tuple in both
 * directions. Pointers, comments, notices and moments throw JsonError when they do not read.
 * Inside a friend's feed the readers give none instead, so ListSkipping drops the one entry and
 * keeps the rest.
 */
#include "models/moments.h"

#include "models/json_keys.h"
#include "models/message_json.h"

namespace velaro::app::models {

namespace {

constexpr qsizetype pointerBytes = 32;
constexpr std::int64_t maxPointerSize = 1'048'576;
constexpr qsizetype maxFeedNoteId = 64;
constexpr qsizetype maxFeedNoteTitle = 200;

// encodeMomentKey() copies these keys to the top level of its payload, so a new or renamed one
// must not be called v, id or ts.
constexpr auto pointerKeys = std::tuple{
    key<Required>("url", &MomentPointer::url),
    key<Required>("key", &MomentPointer::key),
    key<Required>("sha", &MomentPointer::sha),
    key<Required>("size", &MomentPointer::size),
};

constexpr auto likeKeys =
    std::tuple{key<Required>("on", &MomentLike::on), key<Required>("ts", &MomentLike::ts)};

Json likeToJson(const MomentLike& like) { return writeObject(like, likeKeys); }
MomentLike likeFromJson(const Json& json) { return readObject<MomentLike>(json, likeKeys); }

constexpr auto commentKeys = std::tuple{
    key<Required>("cid", &MomentComment::cid),   key<Required>("from", &MomentComment::from),
    key<Required>("peer", &MomentComment::peer), key<Required>("text", &MomentComment::text),
    key<Required>("at", &MomentComment::at),     key<WhenPresent>("re", &MomentComment::re),
};

// A key with a condition is left out when its value has nothing to tell, and the member then keeps
// its default on reading; a notice without "unread" is a read one.
constexpr auto noticeKeys = std::tuple{
    key<Required>("momentId", &MomentNotice::momentId),
    key<Required>("momentAuthor", &MomentNotice::momentAuthor),
    key<Required>("from", &MomentNotice::from),
    key<Required>("kind", &MomentNotice::kind),
    key<WhenPresent>("cid", &MomentNotice::cid),
    key<WhenNotEmpty>("text", &MomentNotice::text),
    key<Required>("at", &MomentNotice::at),
    key<WhenSet>("unread", &MomentNotice::unread),
};

}  // namespace

// These codecs must be declared before momentKeys, whose likes and comments need them. The unnamed
// namespace is closed around them because a specialization has to stand in a namespace that
// encloses the template.
template <>
struct Codec<MomentLike> : FunctionCodec<MomentLike, likeToJson, likeFromJson> {};
template <>
struct Codec<MomentComment> : FunctionCodec<MomentComment, MomentComment::toJson, MomentComment::fromJson> {};

namespace {

// The first four keys must be there; the rest are written only when they differ from an empty or
// unset state, so a moment just received by its pointer takes little more than those four. The
// member isPublic is stored as "public", a word that C++ reserves.
constexpr auto momentKeys = std::tuple{
    key<Required>("id", &Moment::id),
    key<Required>("author", &Moment::author),
    key<Required>("at", &Moment::at),
    key<Required>("pointer", &Moment::pointer),
    key<WhenSet>("outgoing", &Moment::outgoing),
    key<WhenNotEmpty>("text", &Moment::text),
    key<WhenNotEmpty>("media", &Moment::media),
    key<WhenSet>("fetched", &Moment::fetched),
    key<WhenSet>("mediaPending", &Moment::mediaPending),
    key<WhenSet>("gone", &Moment::gone),
    key<WhenNotEmpty>("viewers", &Moment::viewers),
    key<WhenNotEmpty>("unsent", &Moment::unsent),
    key<WhenSet>("public", &Moment::isPublic),
    key<WhenPresent>("feedPointer", &Moment::feedPointer),
    key<WhenNonZero>("feedExpires", &Moment::feedExpires),
    key<WhenNotEmpty>("likes", &Moment::likes),
    key<WhenNotEmpty>("comments", &Moment::comments),
    key<WhenNotEmpty>("removed", &Moment::removed),
};

// A title that is not a text reads empty; a long one keeps its beginning.
struct FeedNoteTitle {
  static Json write(const QString& title) { return textToJson(title); }
  static void read(const Json& json, QString& title) {
    // Anything but a text leaves the title untouched, which means empty because
    // FeedNote::fromJson() reads into a fresh note.
    if (json.is_string()) title = textOf(json).left(maxFeedNoteTitle);
  }
};

constexpr auto feedNoteKeys = std::tuple{
    key<Required>("id", &FeedNote::id),
    key<Always, FeedNoteTitle>("title", &FeedNote::title),
    key<Required>("at", &FeedNote::at),
    key<Required>("p", &FeedNote::p),
};

// Moment::fromJson() throws, and a throw would lose the whole feed for one bad moment.
// ListSkipping takes a reader that gives an optional, which FeedNote::fromJson() already is.
std::optional<Moment> readableMoment(const Json& json) {
  try {
    return Moment::fromJson(json);
  } catch (const JsonError&) {
    return std::nullopt;
  }
}

using FeedMoments = ListSkipping<Moment, Moment::toJson, readableMoment>;
using FeedNotes = ListSkipping<FeedNote, FeedNote::toJson, FeedNote::fromJson>;

// Skipped entries are not kept aside: of three moments with one bad pointer two are read, and
// writing the feed again stores those two.
constexpr auto feedKeys = std::tuple{
    key<Always>("req", &FriendFeed::req),
    key<Always>("upd", &FriendFeed::upd),
    key<Always, FeedMoments>("m", &FriendFeed::moments),
    key<Always, FeedNotes>("n", &FriendFeed::notes),
};

}  // namespace

Json MomentPointer::toJson(const MomentPointer& pointer) { return writeObject(pointer, pointerKeys); }

MomentPointer MomentPointer::fromJson(const Json& json) {
  auto pointer = readObject<MomentPointer>(json, pointerKeys);
  // The keys are present and of the right type by now; this checks the values. A size of 1,048,576
  // passes, 0 and 1,048,577 do not. Every moment and feed note is read through here, so a bad
  // pointer fails whatever holds it.
  if (pointer.key.size() != pointerBytes || pointer.sha.size() != pointerBytes || pointer.size < 1 ||
      pointer.size > maxPointerSize) {
    throw JsonError(JsonError::Kind::format, "bad moment pointer");
  }
  return pointer;
}

Json MomentComment::toJson(const MomentComment& comment) { return writeObject(comment, commentKeys); }
MomentComment MomentComment::fromJson(const Json& json) {
  return readObject<MomentComment>(json, commentKeys);
}

Json MomentNotice::toJson(const MomentNotice& notice) { return writeObject(notice, noticeKeys); }
MomentNotice MomentNotice::fromJson(const Json& json) { return readObject<MomentNotice>(json, noticeKeys); }

Json Moment::toJson(const Moment& moment) { return writeObject(moment, momentKeys); }
Moment Moment::fromJson(const Json& json) { return readObject<Moment>(json, momentKeys); }

Json FeedNote::toJson(const FeedNote& note) { return writeObject(note, feedNoteKeys); }

std::optional<FeedNote> FeedNote::fromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  FeedNote note;
  try {
    // Fills the note key by key; a missing id, time or pointer throws, and so does a pointer that
    // fails its own check.
    readKeys(json, note, feedNoteKeys);
  } catch (const JsonError&) {
    return std::nullopt;
  }
  // These limits are not part of the key tuple: an id of 64 units passes and one of 65 gives none,
  // as does a time before the epoch.
  if (note.id.isEmpty() || note.id.size() > maxFeedNoteId || note.at < Time{}) return std::nullopt;
  return note;
}

Json FriendFeed::toJson(const FriendFeed& feed) { return writeObject(feed, feedKeys); }
FriendFeed FriendFeed::fromJson(const Json& json) { return readObject<FriendFeed>(json, feedKeys); }

}  // namespace velaro::app::models
