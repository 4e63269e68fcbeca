/*
 * Describes one epoch of a group in the values all its members must agree on, with the encoding
 * that feeds signatures and key derivation.
 */
#pragma once

#include <cstdint>

#include "base/bytes.h"
#include "mls/extensions.h"
#include "mls/suite.h"

namespace velaro::mls {

class TlsReader;
class TlsWriter;

struct GroupContext {
  std::uint16_t version = kMls10;
  std::uint16_t cipher_suite = kCipherSuite;
  Bytes group_id;
  std::uint64_t epoch = 0;
  // A joiner compares this with the hash of the tree it received.
  Bytes tree_hash;
  Bytes confirmed_transcript_hash;
  ExtensionList extensions;

  void encode(TlsWriter& writer) const;
  static GroupContext decode(TlsReader& reader);
  bool operator==(const GroupContext&) const = default;
};

}  // namespace velaro::mls
