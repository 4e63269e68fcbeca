/*
 * Fixes the record type for the generic codec, so that callers handle these two records without
 * templates; decoding returns an empty optional when the bytes do not parse.
 */
#include "group/payload_pb.h"

namespace velaro::group {

Bytes encode_admin_proposal_pb(const pb::AdminProposal& proposal) { return protobuf::encode(proposal); }

std::optional<pb::AdminProposal> decode_admin_proposal_pb(ByteView bytes) {
  return protobuf::decode<pb::AdminProposal>(bytes);
}

Bytes encode_approvals_pb(const pb::Approvals& approvals) { return protobuf::encode(approvals); }

std::optional<pb::Approvals> decode_approvals_pb(ByteView bytes) {
  return protobuf::decode<pb::Approvals>(bytes);
}

}  // namespace velaro::group
