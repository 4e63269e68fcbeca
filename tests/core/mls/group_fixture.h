#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "crypto/random.h"
#include "mls/group.h"
#include "mls/key_package_store.h"
#include "mls/mls_error.h"
#include "mls/signer.h"
#include "mls/tls_codec.h"

namespace velaro::mls::testing {

inline constexpr std::uint64_t kNow = 1'700'000'000;

// Messages travel as bytes, as they would between devices.
inline MlsMessage wire(const MlsMessage& message) { return tls_decode<MlsMessage>(tls_encode(message)); }

struct Client {
  std::string name;
  Signer signer;
  KeyPackageStore store;
  std::optional<Group> group;

  explicit Client(std::string client_name)
      : name(std::move(client_name)), signer(Signer::from_seed(crypto::random_bytes(32))) {}

  Credential credential() const { return Credential::basic(to_bytes(as_bytes(name))); }

  KeyPackage key_package(const Capabilities& capabilities = default_capabilities()) {
    KeyPackageBundle bundle =
        create_key_package(signer, credential(), {{capabilities, default_lifetime(kNow), {}}, {}});
    KeyPackage package = bundle.key_package;
    store.add(std::move(bundle));
    return package;
  }

  // Replaces the group by the state it serialises to, checking the bytes are stable.
  void reload() {
    const Bytes state = group->serialize();
    group = Group::load(state);
    EXPECT_EQ(group->serialize(), state) << name;
  }
};

// A set of clients, some of them members of one group.
class GroupFixture : public ::testing::Test {
 protected:
  GroupConfig config;
  std::vector<Client> clients;

  Client& client(std::size_t index) { return clients.at(index); }

  std::size_t add_client(const std::string& name) {
    clients.emplace_back(name);
    return clients.size() - 1;
  }

  void create(std::size_t creator, ExtensionList extensions = {},
              Capabilities capabilities = default_capabilities()) {
    Client& c = client(creator);
    c.group = Group::create(config, crypto::random_bytes(16), c.signer, c.credential(),
                            {capabilities, default_lifetime(kNow), {}}, std::move(extensions));
  }

  std::vector<std::size_t> members() {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < clients.size(); ++i)
      if (clients[i].group && clients[i].group->active()) out.push_back(i);
    return out;
  }

  // Stages a commit at `committer`, merges it there, lets every other member
  // process and merge it, and lets the added clients join from the Welcome.
  void commit(std::size_t committer, CommitBuilder& builder, const std::vector<std::size_t>& joiners = {}) {
    const std::vector<std::size_t> before = members();
    CommitOutput output = builder.stage(client(committer).signer, kNow);
    client(committer).group->merge_pending_commit();
    const MlsMessage commit_message = wire(output.commit);
    for (std::size_t member : before) {
      if (member == committer) continue;
      ProcessedMessage processed = client(member).group->process(commit_message);
      client(member).group->merge(std::move(std::get<StagedCommit>(processed.content)));
    }
    if (joiners.empty()) return;
    ASSERT_TRUE(output.welcome.has_value());
    const Welcome welcome = std::get<Welcome>(wire(*output.welcome).body);
    for (std::size_t joiner : joiners)
      client(joiner).group = Group::join(config, welcome, client(joiner).store, {});
  }

  void add(std::size_t committer, const std::vector<std::size_t>& joiners) {
    CommitBuilder builder = client(committer).group->commit();
    for (std::size_t joiner : joiners) builder.add(client(joiner).key_package());
    commit(committer, builder, joiners);
  }

  void reload_all() {
    for (std::size_t member : members()) client(member).reload();
  }

  // Every member is in the same epoch with the same tree and key schedule.
  void expect_agreement() {
    const std::vector<std::size_t> current = members();
    ASSERT_FALSE(current.empty());
    const Group& first = *client(current.front()).group;
    for (std::size_t member : current) {
      const Group& group = *client(member).group;
      EXPECT_EQ(group.epoch(), first.epoch()) << client(member).name;
      EXPECT_EQ(group.tree().tree_hash(), first.tree().tree_hash()) << client(member).name;
      EXPECT_EQ(group.epoch_authenticator(), first.epoch_authenticator()) << client(member).name;
    }
  }

  // Every member sends one message that every other member reads.
  void expect_everyone_reads_everyone() {
    const std::vector<std::size_t> current = members();
    for (std::size_t sender : current) {
      const std::string text = "from " + client(sender).name;
      const MlsMessage message = wire(client(sender).group->encrypt(client(sender).signer, as_bytes(text)));
      for (std::size_t reader : current) {
        if (reader == sender) continue;
        ProcessedMessage processed = client(reader).group->process(message);
        EXPECT_EQ(processed.sender.index, client(sender).group->own_leaf());
        EXPECT_EQ(processed.credential, client(sender).credential());
        EXPECT_EQ(as_text(std::get<ApplicationData>(processed.content).data), text);
      }
    }
  }
};

// The kind of MlsError an action throws, or nothing when it throws none.
template <class Action>
std::optional<MlsError::Kind> error_kind(Action&& action) {
  try {
    action();
  } catch (const MlsError& error) {
    return error.kind();
  }
  return std::nullopt;
}

}  // namespace velaro::mls::testing
