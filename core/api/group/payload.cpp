/*
 * Forwards to the group payload codec. The kind is a separate argument, so a caller has to supply
 * it for decoding as well.
 */
#include "api/group/payload.h"

#include "group/payload.h"

namespace velaro::api {

GroupPayload decode_group_payload(std::string kind, Bytes data) {
  return group::decode_group_payload(kind, data);
}

Bytes encode_group_payload(std::string kind, GroupPayload payload) {
  return group::encode_group_payload(kind, payload);
}

}  // namespace velaro::api
