#pragma once

#include <string>

#include "auth/signatures.h"
#include "relay_context.h"

namespace velaro::relay {

// The SID of a signed request, checked against the device key of the SID's
// bundle; ApiError 401 otherwise.
std::string signed_caller(const Request& request, RelayContext& ctx);

// The same checks with a device key the caller names (an uploaded bundle's,
// a push registration's).
void check_signed_by(const Request& request, const SignedHeaders& headers, ByteView dk_pub, RelayContext& ctx);

// A path segment that must be a SID; 400 otherwise.
const std::string& sid_param(const std::string& segment);

}  // namespace velaro::relay
