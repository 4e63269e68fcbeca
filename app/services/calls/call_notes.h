#pragma once

#include <QString>
#include <cstdint>

#include "models/message.h"

// The texts a finished 1:1 call leaves in the chat and the call log.
namespace velaro::app {

// "视频通话" or "语音通话".
QString callNoteTitle(const models::CallNote& call);
// The status line: the talk time, or what became of the call.
QString callNoteDetail(const models::CallNote& call);
// The title, a blank and the detail: the text of the call's system message.
QString callNoteSummary(const models::CallNote& call);
// m:ss under an hour, else h:mm:ss.
QString formatCallDuration(std::int64_t ms);
// A received call that nobody answered.
bool isMissedCall(const models::CallNote& call);

}  // namespace velaro::app
