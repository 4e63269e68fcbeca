/*
 * Maps a call history entry to and from JSON through one key table shared by both directions. The
 * result is read leniently, so an unknown text there does not cost the whole entry.
 */
#include "models/call_log.h"

#include "models/json_keys.h"

namespace velaro::app::models {

namespace {

constexpr auto callLogKeys = std::tuple{
    key<Required>("id", &CallLog::id),      key<Required>("peer", &CallLog::peer),
    key<WhenSet>("out", &CallLog::out),     key<WhenSet>("video", &CallLog::video),
    key<Required>("at", &CallLog::at),      key<Always, Lenient<CallResult>>("result", &CallLog::result),
    key<WhenAboveZero>("ms", &CallLog::ms),
};

}  // namespace

Json callLogToJson(const CallLog& log) { return writeObject(log, callLogKeys); }
CallLog callLogFromJson(const Json& json) { return readObject<CallLog>(json, callLogKeys); }

}  // namespace velaro::app::models
