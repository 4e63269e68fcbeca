#pragma once

#include <span>

#include "base/bytes.h"
#include "mls/group.h"
#include "wire/group_records.h"

// Incoming group messages: what each one is, by the MLS layer and by the
// system's rules on top of it.
namespace velaro::group {

// Processes one message into `group` and says what it was; the record's
// state and info stay empty. Rule violations are the kind "invalid"; the
// errors are "群消息格式错误", "不是群消息", "处理群消息失败：…",
// "发送者不在群里", the sender's credential texts and "合并 Commit 失败：…".
// After "own", "stale" and "invalid" the group must not be kept.
GroupProcessed process_message_core(mls::Group& group, ByteView message);

// For "own", "stale" and "invalid" the state is the input blob itself and
// the info is read from it.
GroupProcessed group_process(ByteView state, ByteView message);

// A run of application messages with one load and one save of the state.
// It stops before the first message that is not an encrypted application
// message, that fails or whose outcome is not "app"; the record holds the
// outcomes of those before it (without state and info) and the state
// group_process would have left after them, the input when none was taken.
GroupRun group_process_run(ByteView state, std::span<const Bytes> messages);

}  // namespace velaro::group
