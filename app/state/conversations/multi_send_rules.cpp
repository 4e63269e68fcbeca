/*
 * Decides when a failed delivery is tried again, which old multi-sends are dropped and which
 * targets reopen. It also merges a broadcast's jobs with the notice messages of its recipients'
 * conversations into one time line. Jobs belong to a broadcast by its id, and each target's
 * message id ties it to the delivered copy in a conversation.
 */
#include "state/conversations/multi_send_rules.h"

#include <QSet>
#include <algorithm>

#include "relay_client/relay_exception.h"

namespace velaro::app {
namespace {

constexpr std::int64_t kLongestRateLimitWaitS = 60;
constexpr std::int64_t kRateLimitWaitWithoutHintS = 5;
constexpr int kRateLimitAttempts = 3;

}  // namespace

std::optional<std::int64_t> rateLimitRetryMs(const std::exception_ptr& failure, int attempt) {
  if (attempt >= kRateLimitAttempts) return std::nullopt;
  try {
    // Rethrowing gives access to the type behind the pointer. The failure must not be null, which
    // std::rethrow_exception does not allow.
    std::rethrow_exception(failure);
  } catch (const RelayException& relay) {
    if (relay.status() != 429) return std::nullopt;
    const std::int64_t seconds = relay.retryAfter().value_or(kRateLimitWaitWithoutHintS);
    // A longer wait is not shortened: a hint of 61 s ends the target, 60 s gives 60,000 ms, and a
    // negative one means no wait.
    if (seconds > kLongestRateLimitWaitS) return std::nullopt;
    return std::max<std::int64_t>(seconds, 0) * 1000;
  } catch (...) {
    return std::nullopt;
  }
}

// The result points into the account's list, so adding or removing jobs can leave it dangling.
models::MultiSend* findMultiSend(models::SubAccount& account, const QString& id) {
  const auto found = std::ranges::find(account.multiSends, id, &models::MultiSend::id);
  return found == account.multiSends.end() ? nullptr : &*found;
}

void capMultiSends(QList<models::MultiSend>& jobs, const QString& broadcast) {
  const auto sameList = [&](const models::MultiSend& job) { return job.broadcast == broadcast; };
  qsizetype kept = std::ranges::count_if(jobs, sameList);
  // Newest first: the oldest stand at the back.
  for (qsizetype i = jobs.size() - 1; i >= 0 && kept > kMultiSendsKept; --i) {
    // Going from the back, a removal does not shift the indexes still to visit. Running jobs are
    // passed over but still count as kept, so the list stays above the limit when too few others
    // can go.
    if (!sameList(jobs[i]) || jobs[i].running) continue;
    jobs.removeAt(i);
    --kept;
  }
}

bool reopenFailedTargets(models::MultiSend& job, const std::optional<QString>& sid) {
  bool reopened = false;
  for (models::MultiSendTarget& target : job.targets) {
    if (target.status != models::MultiSendStatus::failed || (sid && target.sid != *sid)) continue;
    target.status = models::MultiSendStatus::pending;
    target.error.clear();
    reopened = true;
  }
  return reopened;
}

bool everyDeliveredRecalled(const models::MultiSend& job) {
  // Targets that are pending or failed do not stand in the way, so a job with nothing sent also
  // gives true.
  return std::ranges::all_of(job.targets, [](const models::MultiSendTarget& target) {
    return target.status != models::MultiSendStatus::sent || target.recalled;
  });
}

QList<BroadcastItem> broadcastTimeline(const models::SubAccount& account, const models::Broadcast& broadcast) {
  QList<BroadcastItem> items;
  QSet<QString> delivered;
  for (const models::MultiSend& job : account.multiSends) {
    if (job.broadcast != broadcast.id) continue;
    for (const models::MultiSendTarget& target : job.targets) {
      // The ids of all the broadcast's jobs are gathered before the conversations are read, so
      // that the second pass can leave out the copies the job entries already stand for.
      if (!target.msg.isEmpty()) delivered.insert(target.msg);
    }
    items.append(BroadcastItem{.at = job.at, .job = job});
  }
  for (const auto& conversation : account.conversations) {
    if (!conversation->peer || !broadcast.sids.contains(conversation->peer->sid)) continue;
    for (const models::Message& message : conversation->keyMessages()) {
      if (message.notice() != broadcast.id || message.system() || delivered.contains(message.id())) continue;
      items.append(BroadcastItem{.at = message.at(), .contact = conversation->peer, .message = message});
    }
  }
  // The sort is stable, so at equal times jobs stay ahead of messages, in the order they were
  // appended.
  std::ranges::stable_sort(items, {}, &BroadcastItem::at);
  return items;
}

std::int64_t unreadNotices(const models::SubAccount& account, const QString& broadcastId) {
  std::int64_t unread = 0;
  // Goes through every conversation without looking at the broadcast's recipients, so unread
  // notices from someone no longer among them still count.
  for (const auto& conversation : account.conversations) {
    if (const std::int64_t* count = conversation->noticeUnread.find(broadcastId)) unread += *count;
  }
  return unread;
}

}  // namespace velaro::app
