#pragma once

#include <QList>
#include <QString>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>

#include "models/accounts.h"

// The rules of broadcasts and multi-sends that need no state: limits, the
// wait before another attempt, retries, and the broadcast's time line.
namespace velaro::app {

inline constexpr qsizetype kMultiSendRecipients = 50;
inline constexpr qsizetype kMultiSendsKept = 100;  // per broadcast, and of those without one

// The wait in milliseconds before the next attempt of a delivery that failed
// on its attempt-th try (counted from 1); none ends the target. Only a rate
// limit (429) asking for at most 60 s (5 s when it names none) is waited out,
// and only after the first and the second attempt.
std::optional<std::int64_t> rateLimitRetryMs(const std::exception_ptr& failure, int attempt);

models::MultiSend* findMultiSend(models::SubAccount& account, const QString& id);

// Keeps the newest kMultiSendsKept of the jobs with the same broadcast as the
// given one; the oldest go first, unless they are running.
void capMultiSends(QList<models::MultiSend>& jobs, const QString& broadcast);

// Puts the failed targets (or only that of sid) back to pending; whether any.
bool reopenFailedTargets(models::MultiSend& job, const std::optional<QString>& sid);

// Whether every copy that went out has been recalled.
bool everyDeliveredRecalled(const models::MultiSend& job);

// One entry of a broadcast's time line: a multi-send of it, or a notice
// message (an answer or a private reply) in a recipient's conversation.
struct BroadcastItem {
  models::Time at{};
  std::optional<models::MultiSend> job;
  std::shared_ptr<models::Friend> contact;
  std::optional<models::Message> message;
};

// Oldest first; the delivered copies of the multi-sends are left out.
QList<BroadcastItem> broadcastTimeline(const models::SubAccount& account, const models::Broadcast& broadcast);

std::int64_t unreadNotices(const models::SubAccount& account, const QString& broadcastId);

}  // namespace velaro::app
