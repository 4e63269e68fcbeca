#pragma once

#include <QString>
#include <optional>

#include "services/calls/call_types.h"

// The texts a 1:1 call page and its bubble show for a call snapshot.
namespace velaro::app::calls {

// By phase: calling out, the ringing kind, connecting, the talk time while
// active, reconnecting, or the end text. No call yet reads as calling out.
QString callStatusText(const std::optional<CallInfo>& call, qint64 nowMs);

// Why the call ended, as this side sees it.
QString callEndText(std::optional<CallEndReason> reason, bool outgoing);

// Whole seconds since the call connected as m:ss, minutes never split into
// hours; 0:00 before it connected.
QString callTalkTime(const CallInfo& call, qint64 nowMs);

// The timer of a minimised call: mm:ss, and h:mm:ss from an hour on; a
// negative count reads 00:00.
QString formatCallTimer(qint64 seconds);

// What a call page says of a call that goes on without our microphone,
// naming why; empty while the microphone is in use.
QString microphoneNotice(std::optional<CaptureProblem> problem);

// The running time of a minimised call once connected, else "等待接听".
QString callBubbleLabel(const CallInfo& call, qint64 nowMs);

}  // namespace velaro::app::calls
