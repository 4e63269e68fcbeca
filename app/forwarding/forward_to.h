#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QString>
#include <optional>

#include "forwarding/forward_targets.h"
#include "models/message.h"
#include "state/app_state.h"

namespace velaro::app {

// Forwards one message to the targets, friends first, and answers the
// sentence to show: "已转发", "已转发，网址没带上登录凭证" when a received
// link's login could not be passed on, "{p0} 个发送失败", "转发失败：{p0}"
// when every send failed with a known cause, or "发送失败：{p0}".
QCoro::Task<QString> forwardTo(AppState& state, AccountPtr account, models::Message message,
                               QList<ForwardTarget> targets);

// How a send of the forward page went: sends counts one per item and target.
struct ForwardOutcome {
  int failed = 0;
  int sends = 0;
  int skipped = 0;  // items that cannot be forwarded
  int noAuth = 0;
  bool ownSend = false;  // the page's owner sent, not a forward
  std::optional<QString> lastError;
};
// The sentence the forward page shows after a send.
QString forwardSentence(const ForwardOutcome& outcome);

}  // namespace velaro::app
