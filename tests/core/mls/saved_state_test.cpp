// A saved group brings its trees' node hashes and leaf notes; states saved
// before they did still load and go on.
#include <gtest/gtest.h>

#include "encoding/hex.h"
#include "format1_states.h"
#include "group_fixture.h"
#include "mls/state_format.h"

namespace velaro::mls::testing {
namespace VELARO_FILE_SCOPE {

Bytes from_hex(std::string_view text) { return hex_decode(text).value(); }

TEST(SavedState, AFormatOneStateLoadsAndGoesOn) {
  Group ana = Group::load(from_hex(kFormat1Ana));
  Group ben = Group::load(from_hex(kFormat1Ben));
  ProcessedMessage processed = ben.process(tls_decode<MlsMessage>(from_hex(kFormat1Commit)));
  ben.merge(std::get<StagedCommit>(std::move(processed.content)));
  ana.merge_pending_commit();
  for (const Group* group : {&ana, &ben}) {
    EXPECT_EQ(hex_encode(group->epoch_authenticator()), kFormat1NextAuthenticator);
    EXPECT_EQ(hex_encode(group->tree().tree_hash()), kFormat1NextTreeHash);
    // Saved again, in the current format.
    const Bytes saved = group->serialize();
    EXPECT_EQ(TlsReader(saved).raw(6)[5], kStateFormatVersion);
    EXPECT_EQ(Group::load(saved).serialize(), saved);
  }
}

class LeafNotes : public GroupFixture {
 protected:
  void SetUp() override {
    for (const char* name : {"ana", "ben", "cai", "dan"}) add_client(name);
    create(0);
    add(0, {1, 2, 3});
  }
  const RatchetTree& tree() { return client(0).group->tree(); }
  void note_everyone() {
    for (LeafIndex leaf = 0; leaf < tree().leaf_count(); ++leaf)
      if (tree().leaf(leaf) != nullptr) tree().note_leaf(leaf, tree().leaf(leaf)->credential.identity);
  }
  std::vector<std::string> notes() {
    std::vector<std::string> out;
    for (LeafIndex leaf = 0; leaf < tree().leaf_count(); ++leaf) {
      const Bytes* note = tree().leaf_note(leaf);
      out.emplace_back(note ? as_text(*note) : "-");
    }
    return out;
  }
};

TEST_F(LeafNotes, LastUntilTheirLeafChanges) {
  note_everyone();
  client(0).reload();
  EXPECT_EQ(notes(), (std::vector<std::string>{"ana", "ben", "cai", "dan"}));

  // ben's commit gives him a new leaf, and so do ana's (a removal needs a
  // path); dan leaves and eve takes his place. cai's leaf stays as it was.
  CommitBuilder update = client(1).group->commit();
  commit(1, update.force_path());
  CommitBuilder removal = client(0).group->commit();
  commit(0, removal.remove(3));
  add_client("eve");
  add(0, {4});
  client(0).reload();
  EXPECT_EQ(notes(), (std::vector<std::string>{"-", "-", "cai", "-"}));

  // Notes are the member's own: a joiner's tree comes without them.
  EXPECT_EQ(client(4).group->tree().leaf_note(0), nullptr);
  EXPECT_EQ(client(4).group->tree(), tree());
}

TEST_F(LeafNotes, OnlyOnMembers) {
  CommitBuilder removal = client(0).group->commit();
  commit(0, removal.remove(2));
  EXPECT_EQ(error_kind([&] { tree().note_leaf(2, to_bytes(as_bytes("nobody"))); }), MlsError::Kind::State);
  EXPECT_EQ(error_kind([&] { tree().note_leaf(9, to_bytes(as_bytes("nobody"))); }), MlsError::Kind::State);
}

}  // namespace VELARO_FILE_SCOPE
}  // namespace velaro::mls::testing
