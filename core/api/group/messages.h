#pragma once

#include "base/bytes.h"
#include "wire/api/group.h"
#include "wire/group_records.h"

// Group messages: sending, leaving, processing what arrives, and reading a
// group's state.
namespace velaro::api {

using GroupEncryptArgs = wire::api::GroupEncryptArgs<CoreVocabulary>;
using GroupLeaveArgs = wire::api::GroupLeaveArgs<CoreVocabulary>;
using GroupProcessArgs = wire::api::GroupProcessArgs<CoreVocabulary>;
using GroupProcessRunArgs = wire::api::GroupProcessRunArgs<CoreVocabulary>;

GroupSent group_encrypt(GroupEncryptArgs args);
GroupSent group_leave(GroupLeaveArgs args);
GroupProcessed group_process(GroupProcessArgs args);
GroupRun group_process_run(GroupProcessRunArgs args);
GroupInfo group_info(Bytes state);

}  // namespace velaro::api
