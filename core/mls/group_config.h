#pragma once

#include <cstddef>
#include <cstdint>

#include "mls/secret_tree.h"

namespace velaro::mls {

class TlsReader;
class TlsWriter;

// A group's settings; they are kept with its state.
struct GroupConfig {
  SenderRatchetLimits ratchet;
  // Earlier epochs whose message secrets (and leaf credentials) are kept for
  // late application messages.
  std::uint32_t past_epochs = 0;
  // Earlier epochs whose resumption PSK is kept.
  std::uint32_t resumption_psk_epochs = 0;
  // Private messages are padded with zeros to a multiple of this (0: none).
  std::uint32_t padding = 0;
  // Proposals and commits go out as PrivateMessage (else PublicMessage).
  bool encrypt_handshake = true;
  // Proposals and commits are also accepted as PublicMessage.
  bool accept_public_handshake = false;
  // Welcomes carry the ratchet tree (else the joiner gets it out of band).
  bool ratchet_tree_in_welcome = true;

  void encode(TlsWriter& writer) const;
  static GroupConfig decode(TlsReader& reader);
  bool operator==(const GroupConfig&) const = default;
};

}  // namespace velaro::mls
