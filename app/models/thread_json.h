#pragma once

#include <QList>
#include <memory>

#include "models/friends.h"
#include "models/json_keys.h"
#include "models/thread.h"

// The JSON of the marks a thread keeps beside its messages, and of the
// conversation entries of the sub-account object.
namespace velaro::app::models {

// Marks are stored as lists: a pin as [on, ts, op, by] (by may be missing),
// a reaction as [on, ts, op], an edit as [text, ts, op].
template <>
struct Codec<PinMark> : FieldList<3, &PinMark::on, &PinMark::ts, &PinMark::op, &PinMark::by> {};
template <>
struct Codec<ReactionMark> : FieldList<3, &ReactionMark::on, &ReactionMark::ts, &ReactionMark::op> {};
template <>
struct Codec<EditMark> : FieldList<3, &EditMark::text, &EditMark::ts, &EditMark::op> {};

// The keys that conversations and groups share, each in its own place.
namespace threadKeys {
inline constexpr auto unread = key<Always>("unread", &Thread::unread);
inline constexpr auto hk = key<Required>("hk", &Thread::hk);
inline constexpr auto prevHk = key<WhenPresent>("prevHk", &Thread::prevHk);
inline constexpr auto pins = key<WhenNotEmpty>("pins", &Thread::pins);
inline constexpr auto pinsEarly = key<WhenNotEmpty>("pinsEarly", &Thread::pinsEarly);
inline constexpr auto reactions = key<WhenNotEmpty>("reactions", &Thread::reactions);
}  // namespace threadKeys

// Only conversations that have a log key are written.
Json conversationToJson(const Conversation& conversation);
// The conversation with the friend whose SID is the entry's "peer"; none when
// there is no such friend.
std::shared_ptr<Conversation> conversationFromJson(const Json& json,
                                                   const QList<std::shared_ptr<Friend>>& friends);

}  // namespace velaro::app::models
