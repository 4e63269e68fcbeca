/*
 * Supplies the fixed group settings and builds leaf options from the MLS layer's defaults,
 * replacing only the extension list.
 */
#include "group/settings.h"

#include "group/extension_payloads.h"

namespace velaro::group {

mls::GroupConfig group_config() {
  mls::GroupConfig config;
  config.past_epochs = 2;
  config.resumption_psk_epochs = 0;
  config.padding = 0;
  config.encrypt_handshake = true;
  config.accept_public_handshake = false;
  config.ratchet_tree_in_welcome = true;
  return config;
}

// `single_capable` affects only the extension types, `now` only the lifetime.
mls::LeafOptions leaf_options(bool single_capable, std::uint64_t now) {
  mls::Capabilities capabilities = mls::default_capabilities();
  capabilities.extensions = required_extension_types(single_capable);
  return {std::move(capabilities), mls::default_lifetime(now), {}};
}

}  // namespace velaro::group
