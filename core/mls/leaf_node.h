#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/bytes.h"
#include "mls/extensions.h"

namespace velaro::mls {

class TlsReader;
class TlsWriter;

enum class LeafNodeSource : std::uint8_t { KeyPackage = 1, Update = 2, Commit = 3 };

// What a leaf node made inside a group (source update or commit) signs besides
// its own fields.
struct LeafNodeGroupBinding {
  ByteView group_id;
  std::uint32_t leaf_index = 0;
};

struct LeafNode {
  Bytes encryption_key;
  Bytes signature_key;
  Credential credential;
  Capabilities capabilities;
  LeafNodeSource source = LeafNodeSource::KeyPackage;
  Lifetime lifetime;  // source key_package
  Bytes parent_hash;  // source commit
  ExtensionList extensions;
  Bytes signature;

  // The binding is used for the update and commit sources and ignored for
  // key_package.
  void sign(ByteView signature_seed, const LeafNodeGroupBinding& binding = {});
  bool signature_valid(const LeafNodeGroupBinding& binding = {}) const;

  void encode(TlsWriter& writer) const;
  static LeafNode decode(TlsReader& reader);
  bool operator==(const LeafNode&) const = default;

 private:
  void encode_content(TlsWriter& writer) const;
  Bytes to_be_signed(const LeafNodeGroupBinding& binding) const;
};

struct ParentNode {
  Bytes encryption_key;
  Bytes parent_hash;
  std::vector<std::uint32_t> unmerged_leaves;  // sorted

  void encode(TlsWriter& writer) const;
  static ParentNode decode(TlsReader& reader);
  bool operator==(const ParentNode&) const = default;
};

}  // namespace velaro::mls
