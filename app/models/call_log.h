#pragma once

#include <QString>
#include <cstdint>

#include "models/enum_texts.h"
#include "models/json_codec.h"
#include "models/times.h"

namespace velaro::app::models {

enum class CallResult { talked, missed, declined, canceled, noAnswer, busy, failed };

// One entry of the call history.
struct CallLog {
  QString id;
  QString peer;  // the friend's SID
  bool out = false;
  bool video = false;
  Time at{};
  CallResult result = CallResult::failed;
  std::int64_t ms = 0;  // talk time; 0 when the call never connected
};

// An unknown or missing result reads as failed.
Json callLogToJson(const CallLog& log);
CallLog callLogFromJson(const Json& json);

template <>
struct EnumTexts<CallResult> {
  static constexpr std::array values{
      std::pair{CallResult::talked, "talked"},     std::pair{CallResult::missed, "missed"},
      std::pair{CallResult::declined, "declined"}, std::pair{CallResult::canceled, "canceled"},
      std::pair{CallResult::noAnswer, "noAnswer"}, std::pair{CallResult::busy, "busy"},
      std::pair{CallResult::failed, "failed"}};
};

template <>
struct Codec<CallLog> : FunctionCodec<CallLog, callLogToJson, callLogFromJson> {};

}  // namespace velaro::app::models
