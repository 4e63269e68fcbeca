#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

#include "bindings/messaging_records.h"
#include "models/json_codec.h"
#include "models/ordered_map.h"
#include "models/times.h"

// Moments (posts shared with chosen friends) as the moments side file keeps
// them, and friends' profile feeds.
namespace velaro::app::models {

// Where a moment's encrypted content lies and how to open it.
struct MomentPointer {
  QString url;
  QByteArray key;         // the file key, 32 bytes
  QByteArray sha;         // SHA-256 of the encrypted blob, 32 bytes
  std::int64_t size = 0;  // 1 to 1,048,576 bytes

  static Json toJson(const MomentPointer& pointer);
  // Fails with the format error "bad moment pointer" when the key or digest
  // is not 32 bytes or the size is out of range.
  static MomentPointer fromJson(const Json& json);
};

struct MomentLike {
  bool on = false;
  std::int64_t ts = 0;  // ms of the latest like or unlike
};

struct MomentComment {
  QString cid;
  QString from;  // the commenter
  QString peer;  // the viewer whose exchange with the author carried it
  QString text;
  Time at{};
  std::optional<QString> re;  // the SID it answers

  static Json toJson(const MomentComment& comment);
  static MomentComment fromJson(const Json& json);
};

// A friend's like or comment on a moment, as the notice list shows it.
struct MomentNotice {
  QString momentId;
  QString momentAuthor;
  QString from;
  QString kind;  // "like" or "comment"
  std::optional<QString> cid;
  QString text;
  Time at{};
  bool unread = false;

  static Json toJson(const MomentNotice& notice);
  static MomentNotice fromJson(const Json& json);
};

struct Moment {
  QString id;
  QString author;
  Time at{};
  MomentPointer pointer;
  bool outgoing = false;
  QString text;
  QList<MediaInfo> media;
  bool fetched = false;       // the content was fetched and decoded
  bool mediaPending = false;  // media still to be fetched
  bool gone = false;          // the content is no longer available
  QList<QString> viewers;     // the audience when not public
  QList<QString> unsent;      // viewers the key has not reached yet
  bool isPublic = false;      // visible to every friend, offered in the profile feed
  std::optional<MomentPointer> feedPointer;
  std::int64_t feedExpires = 0;
  OrderedMap<QString, MomentLike> likes;
  QList<MomentComment> comments;  // in arrival order
  OrderedSet<QString> removed;    // ids of withdrawn comments

  bool visibleTo(const QString& sid) const { return isPublic || viewers.contains(sid); }

  static Json toJson(const Moment& moment);
  static Moment fromJson(const Json& json);
};

// A public note offered in a profile feed.
struct FeedNote {
  QString id;
  QString title;
  Time at{};
  MomentPointer p;  // the note pack

  static Json toJson(const FeedNote& note);
  // None for anything but an object with an id of 1 to 64 units, a time from
  // 0 to the stored range's end and a readable pointer; a title that is not a
  // text reads empty, and one over 200 units keeps its first 200.
  static std::optional<FeedNote> fromJson(const Json& json);
};

// A friend's profile feed as last received.
struct FriendFeed {
  std::int64_t req = 0;  // when it was last asked for
  std::int64_t upd = 0;  // when the answer was last stored
  QList<Moment> moments;
  QList<FeedNote> notes;

  static Json toJson(const FriendFeed& feed);
  // Moments and notes that cannot be read are skipped one by one.
  static FriendFeed fromJson(const Json& json);
};

template <>
struct Codec<MomentPointer> : FunctionCodec<MomentPointer, MomentPointer::toJson, MomentPointer::fromJson> {};
template <>
struct Codec<Moment> : FunctionCodec<Moment, Moment::toJson, Moment::fromJson> {};
template <>
struct Codec<MomentNotice> : FunctionCodec<MomentNotice, MomentNotice::toJson, MomentNotice::fromJson> {};
template <>
struct Codec<FriendFeed> : FunctionCodec<FriendFeed, FriendFeed::toJson, FriendFeed::fromJson> {};

}  // namespace velaro::app::models
