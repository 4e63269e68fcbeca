#pragma once

#include <cstdint>

#include "mls/group_config.h"
#include "mls/key_package.h"

// The MLS settings of every group and key package of the system.
namespace velaro::group {

// Cipher suite 1 (the layer's only one), two past epochs for late messages,
// no padding, handshake messages encrypted and only accepted encrypted, the
// ratchet tree inside Welcomes, the default sender ratchet window.
mls::GroupConfig group_config();

// A leaf of this system: MLS 1.0, cipher suite 1, basic credentials, the
// roles and metadata extensions and, when `single_capable`, the single-owner
// marker; valid from an hour before `now` (Unix seconds) for 84 days.
mls::LeafOptions leaf_options(bool single_capable, std::uint64_t now);

}  // namespace velaro::group
