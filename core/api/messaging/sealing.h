/*
 * Declares two envelope pairs: what seal_msg produces is for open_msg, and what seal_static
 * produces is for open_static. Both sides pass sid, id and ts along with their keys.
 */
#pragma once

#include "base/bytes.h"
#include "wire/api/messaging.h"
#include "wire/messaging_records.h"

// Sealing and opening 1:1 envelopes.
namespace velaro::api {

using SealMsgArgs = wire::api::SealMsgArgs<CoreVocabulary>;
using OpenMsgArgs = wire::api::OpenMsgArgs<CoreVocabulary>;
using SealStaticArgs = wire::api::SealStaticArgs<CoreVocabulary>;
using OpenStaticArgs = wire::api::OpenStaticArgs<CoreVocabulary>;

Sealed seal_msg(SealMsgArgs args);
Bytes open_msg(OpenMsgArgs args);
Sealed seal_static(SealStaticArgs args);
Bytes open_static(OpenStaticArgs args);

}  // namespace velaro::api
