/*
 * Stores multi-send jobs, with their targets and link drafts, as JSON. Writing follows the key
 * tuples as they stand, but reading settles each target as sent or failed, because a job does not
 * go on sending by itself after it is loaded. The running flag has no key, so a loaded job starts
 * with it unset.
 */
#include "models/multi_send.h"

#include <algorithm>

#include "models/json_keys.h"
#include "models/message_json.h"

namespace velaro::app::models {

namespace {

constexpr auto linkAuthDraftKeys = std::tuple{
    key<Required>("root", &LinkAuthDraft::root),
    key<Required>("life", &LinkAuthDraft::life),
    key<WhenNotEmpty>("cb", &LinkAuthDraft::cb),
    key<WhenNotEmpty>("ext", &LinkAuthDraft::ext),
};

Json linkAuthDraftToJson(const LinkAuthDraft& draft) { return writeObject(draft, linkAuthDraftKeys); }
LinkAuthDraft linkAuthDraftFromJson(const Json& json) {
  return readObject<LinkAuthDraft>(json, linkAuthDraftKeys);
}

// The target's keys have names of their own because writing uses them all together, while
// targetFromJson() reads the status and the error apart from the rest.
constexpr auto targetStatusKey = "status";
constexpr auto targetErrorKey = key<WhenNotEmpty>("error", &MultiSendTarget::error);
constexpr auto targetSidKey = key<Required>("sid", &MultiSendTarget::sid);
constexpr auto targetMsgKey = key<WhenNotEmpty>("msg", &MultiSendTarget::msg);
constexpr auto targetRecalledKey = key<WhenSet>("recalled", &MultiSendTarget::recalled);
constexpr auto targetKeys = std::tuple{targetSidKey, key<Always>(targetStatusKey, &MultiSendTarget::status),
                                       targetErrorKey, targetMsgKey, targetRecalledKey};

Json targetToJson(const MultiSendTarget& target) { return writeObject(target, targetKeys); }

// Only a target that was sent stays sent; only a failed one keeps its error.
MultiSendTarget targetFromJson(const Json& json) {
  auto target = readObject<MultiSendTarget>(json, std::tuple{targetSidKey, targetMsgKey, targetRecalledKey});
  const auto stored = enumAt<MultiSendStatus>(json, targetStatusKey);
  // A stored "sent" stays sent; "pending", or a status that is not known, becomes failed.
  target.status = stored == MultiSendStatus::sent ? MultiSendStatus::sent : MultiSendStatus::failed;
  // The error is read only beside a stored "failed", so a target that was still pending comes back
  // failed with an empty error.
  if (stored == MultiSendStatus::failed) readKeys(json, target, std::tuple{targetErrorKey});
  return target;
}

}  // namespace

// Both codecs have to be declared before multiSendKeys, whose linkAuth and targets are read and
// written through them.
template <>
struct Codec<LinkAuthDraft> : FunctionCodec<LinkAuthDraft, linkAuthDraftToJson, linkAuthDraftFromJson> {};
template <>
struct Codec<MultiSendTarget> : FunctionCodec<MultiSendTarget, targetToJson, targetFromJson> {};

namespace {

// An empty broadcast is left out and reads back empty, so noticeId() still falls back to the job's
// id after loading. The targets are written even when there are none.
constexpr auto multiSendKeys = std::tuple{
    key<Required>("id", &MultiSend::id),
    key<WhenNotEmpty>("broadcast", &MultiSend::broadcast),
    key<Required>("at", &MultiSend::at),
    key<WhenNotEmpty>("text", &MultiSend::text),
    key<WhenPresent>("media", &MultiSend::media),
    key<WhenPresent>("loc", &MultiSend::loc),
    key<WhenSet>("link", &MultiSend::link),
    key<WhenPresent>("linkAuth", &MultiSend::linkAuth),
    key<WhenPresent>("card", &MultiSend::card),
    key<WhenSet>("pin", &MultiSend::pin),
    key<WhenSet>("recalled", &MultiSend::recalled),
    key<Always>("targets", &MultiSend::targets),
};

}  // namespace

qsizetype MultiSend::count(MultiSendStatus status) const {
  // Counts afresh on each call, so the result follows the targets' current states; right after
  // loading, the count of pending ones is 0.
  return std::ranges::count_if(targets,
                               [&](const MultiSendTarget& target) { return target.status == status; });
}

Json multiSendToJson(const MultiSend& job) { return writeObject(job, multiSendKeys); }
MultiSend multiSendFromJson(const Json& json) { return readObject<MultiSend>(json, multiSendKeys); }

}  // namespace velaro::app::models
