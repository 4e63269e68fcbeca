// Tampered messages are refused: any flipped bit, a wrong confirmation tag, a
// bad parent hash, a reused generation. A refused message changes nothing.
// So are saved epochs with any flipped bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "group_fixture.h"
#include "mls/epoch_state.h"
#include "mls/message_protection.h"
#include "mls/mls_error.h"
#include "mls/state_format.h"

namespace velaro::mls::testing {
namespace VELARO_FILE_SCOPE {

using Kind = MlsError::Kind;

// Calls `check` with every single-bit change of the bytes (one bit per byte).
template <class Check>
void for_each_flip(const Bytes& bytes, Check&& check) {
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    Bytes flipped = bytes;
    flipped[at] ^= static_cast<std::uint8_t>(1u << (at % 8));
    check(flipped, at);
  }
}

// A member that tampers with its own messages knows the epoch's keys: read
// them from its state, as it could.
EpochState epoch_state_of(const Group& group) {
  const Bytes state = group.serialize();
  TlsReader reader(state);
  read_state_header(reader, kGroupStateMagic);
  GroupConfig::decode(reader);
  reader.boolean();
  return EpochState::decode(reader, kStateFormatVersion);
}

class Tampering : public GroupFixture {
 protected:
  void start(bool encrypt_handshake) {
    config.encrypt_handshake = encrypt_handshake;
    config.accept_public_handshake = !encrypt_handshake;
    for (const char* name : {"ana", "ben", "cai"}) add_client(name);
    create(0);
    add(0, {1, 2});
  }

  Group& group(std::size_t index) { return *client(index).group; }

  // Every flipped bit of the message is refused by member 1, whose state stays
  // as it was; the message itself is then accepted.
  void expect_every_flip_refused(const MlsMessage& message) {
    const Bytes before = group(1).serialize();
    for_each_flip(tls_encode(message), [&](const Bytes& flipped, std::size_t at) {
      const auto kind = error_kind([&] { group(1).process(tls_decode<MlsMessage>(flipped)); });
      EXPECT_TRUE(kind.has_value()) << "flip at byte " << at << " accepted";
    });
    EXPECT_EQ(group(1).serialize(), before);
    EXPECT_NO_THROW(group(1).process(message));
  }

  // A commit of member 0, changed by `tamper` and signed and tagged again as a
  // member of the epoch can.
  MlsMessage forged_commit(const std::function<void(AuthenticatedContent&)>& tamper) {
    const EpochState state = epoch_state_of(group(0));
    const CommitOutput output = group(0).commit().force_path().stage(client(0).signer, kNow);
    const PublicMessage& original = std::get<PublicMessage>(output.commit.body);
    AuthenticatedContent content{WireFormat::PublicMessage, original.content, original.auth};
    tamper(content);
    sign_content(content, client(0).signer.seed(), state.context);
    return {protect_public(content, state.secrets.membership_key, state.context)};
  }

  std::string refusal(const MlsMessage& message) {
    try {
      group(1).process(wire(message));
    } catch (const MlsError& error) {
      EXPECT_EQ(error.kind(), Kind::Invalid);
      return error.message();
    }
    return "accepted";
  }
};

TEST_F(Tampering, AnyFlippedBitOfAnApplicationMessage) {
  start(true);
  expect_every_flip_refused(wire(group(0).encrypt(client(0).signer, as_bytes("hello"), as_bytes("ad"))));
}

TEST_F(Tampering, AnyFlippedBitOfAnEncryptedCommit) {
  start(true);
  expect_every_flip_refused(wire(group(0).commit().force_path().stage(client(0).signer, kNow).commit));
}

TEST_F(Tampering, AnyFlippedBitOfAPublicCommit) {
  start(false);
  expect_every_flip_refused(wire(group(0).commit().force_path().stage(client(0).signer, kNow).commit));
}

TEST_F(Tampering, AnyFlippedBitOfAWelcomeOrKeyPackage) {
  start(true);
  const std::size_t joiner = add_client("dan");
  const KeyPackage package = client(joiner).key_package();
  for_each_flip(tls_encode(package), [&](const Bytes& flipped, std::size_t at) {
    EXPECT_TRUE(error_kind([&] { validate_key_package(tls_decode<KeyPackage>(flipped), kNow); }))
        << "flip at byte " << at << " accepted";
  });

  const CommitOutput output = group(0).commit().add(package).stage(client(0).signer, kNow);
  for_each_flip(tls_encode(*output.welcome), [&](const Bytes& flipped, std::size_t at) {
    const auto kind = error_kind([&] {
      Group::join(config, std::get<Welcome>(tls_decode<MlsMessage>(flipped).body), client(joiner).store, {});
    });
    EXPECT_TRUE(kind.has_value()) << "flip at byte " << at << " accepted";
  });
  EXPECT_NO_THROW(Group::join(config, std::get<Welcome>(output.welcome->body), client(joiner).store, {}));
}

// Where the sealed epochs of a saved group lie: the current one and the
// pending commit's next one.
std::vector<std::pair<std::size_t, std::size_t>> sealed_epochs(const Bytes& state) {
  TlsReader reader(state);
  read_state_header(reader, kGroupStateMagic);
  GroupConfig::decode(reader);
  reader.boolean();
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
  const auto epoch = [&] {
    const std::size_t start = reader.offset();
    EpochState::decode(reader, kStateFormatVersion);
    ranges.emplace_back(start, reader.offset());
  };
  epoch();
  read_list<QueuedProposal>(reader);
  for (int list = 0; list < 3; ++list) reader.vector();  // past epochs, resumption and external PSKs
  EXPECT_TRUE(reader.boolean());
  reader.u64();
  reader.u32();
  read_list<QueuedProposal>(reader);
  read_optional<LeafNode>(reader);
  ExtensionList::decode(reader);
  EXPECT_TRUE(reader.boolean());
  epoch();
  return ranges;
}

// The node hashes and leaf notes a saved epoch brings are trusted, so none
// of its bytes may change unnoticed: a changed key in its tree with the old
// hashes would look like the group's tree.
TEST_F(Tampering, AnyFlippedBitOfASavedEpoch) {
  start(true);
  group(0).tree().note_leaf(1, to_bytes(as_bytes("ben's checked identity")));
  group(0).commit().force_path().stage(client(0).signer, kNow);
  const Bytes state = group(0).serialize();
  const auto ranges = sealed_epochs(state);
  ASSERT_EQ(ranges.size(), 2u);
  for (const auto& [start, end] : ranges) {
    const Bytes epoch(state.begin() + static_cast<std::ptrdiff_t>(start),
                      state.begin() + static_cast<std::ptrdiff_t>(end));
    for_each_flip(epoch, [&](const Bytes& flipped, std::size_t at) {
      Bytes changed = state;
      std::copy(flipped.begin(), flipped.end(), changed.begin() + static_cast<std::ptrdiff_t>(start));
      EXPECT_EQ(error_kind([&] { Group::load(changed); }), Kind::Malformed) << "flip at byte " << start + at;
    });
  }
  EXPECT_EQ(Group::load(state).serialize(), state);
}

TEST_F(Tampering, WrongConfirmationTag) {
  start(false);
  const MlsMessage forged =
      forged_commit([](AuthenticatedContent& content) { content.auth.confirmation_tag[0] ^= 1; });
  EXPECT_EQ(refusal(forged), "the commit's confirmation tag does not verify");
}

TEST_F(Tampering, BadParentHashInACommitPath) {
  start(false);
  const Bytes group_id = group(0).group_id();
  const LeafIndex committer = group(0).own_leaf();
  const Signer& signer = client(0).signer;
  const MlsMessage forged = forged_commit([&](AuthenticatedContent& content) {
    LeafNode& leaf = std::get<Commit>(content.content.content).path->leaf_node;
    leaf.parent_hash[0] ^= 1;
    leaf.sign(signer.seed(), {group_id, committer});
  });
  EXPECT_EQ(refusal(forged), "the parent hash of the committer's new leaf does not match its path");
}

TEST_F(Tampering, BadParentHashInATree) {
  start(true);
  CommitBuilder update = group(2).commit();
  update.force_path();
  commit(2, update);
  RatchetTree tree = group(1).tree();
  EXPECT_NO_THROW(tree.check_parent_hashes());
  const NodeIndex root = tree_math::root(tree.leaf_count());
  ParentNode node = *tree.parent(root);
  node.parent_hash.push_back(0);
  tree.set_parent(root, node);
  EXPECT_EQ(error_kind([&] { tree.check_parent_hashes(); }), Kind::Invalid);
}

TEST_F(Tampering, ReusedGeneration) {
  start(true);
  const Bytes sender_state = group(0).serialize();
  const MlsMessage first = wire(group(0).encrypt(client(0).signer, as_bytes("one")));
  EXPECT_NO_THROW(group(1).process(first));
  EXPECT_EQ(error_kind([&] { group(1).process(first); }), Kind::Invalid);

  // A sender whose state was rolled back reuses the generation: refused too.
  Group rolled_back = Group::load(sender_state);
  const MlsMessage again = wire(rolled_back.encrypt(client(0).signer, as_bytes("two")));
  EXPECT_EQ(error_kind([&] { group(1).process(again); }), Kind::Invalid);
}

}  // namespace
}  // namespace velaro::mls::testing
