// welcome, passive-client-welcome and passive-client-handling-commit: joining
// groups made by other implementations and following their commits.
#include <gtest/gtest.h>

#include <string>

#include "mls/framing.h"
#include "mls/group.h"
#include "mls/key_package_store.h"
#include "mls/key_schedule.h"
#include "mls/ratchet_tree.h"
#include "mls/suite.h"
#include "mls/tls_codec.h"
#include "mls/welcome_open.h"
#include "vector_formats.h"

namespace velaro::mls::vectors {

namespace {

// Callers pick the expected body with std::get, which throws if the message holds another kind, so
// a wrong type fails the case.
MlsMessage message_field(const Json& object, const char* name) {
  return tls_decode<MlsMessage>(field(object, name));
}

}  // namespace

// Opens the Welcome step by step without building a Group, so that the signature and the
// confirmation tag can each be checked directly.
void run_welcome(const Json& test) {
  const KeyPackage package = std::get<KeyPackage>(message_field(test, "key_package").body);
  const Welcome welcome = std::get<Welcome>(message_field(test, "welcome").body);
  // A Welcome carries one encrypted entry per new member, labelled with the reference of that
  // member's key package; this finds ours.
  const Bytes ref = package.ref();
  const EncryptedGroupSecrets* entry = nullptr;
  for (const EncryptedGroupSecrets& candidate : welcome.secrets)
    if (candidate.new_member == ref) entry = &candidate;
  // Has to be fatal, because entry is dereferenced next.
  ASSERT_NE(entry, nullptr);

  const OpenedWelcome opened = open_welcome(welcome, *entry, field(test, "init_priv"), nullptr);
  EXPECT_TRUE(opened.info.signature_valid(field(test, "signer_pub")));
  // The epoch secret depends on the serialised group context as well as on the member secret, so a
  // wrong byte in either changes the confirmation key and the tag below.
  const EpochSecrets secrets = EpochSecrets::from_epoch_secret(
      derive_epoch_secret(opened.member_secret, tls_encode(opened.info.group_context)));
  EXPECT_EQ(hex_of(mac(secrets.confirmation_key, opened.info.group_context.confirmed_transcript_hash)),
            hex_of(opened.info.confirmation_tag));
}

void run_passive_client(const Json& test) {
  KeyPackageStore store;
  store.add({std::get<KeyPackage>(message_field(test, "key_package").body),
             SecretBytes::copy_of(field(test, "init_priv")),
             SecretBytes::copy_of(field(test, "encryption_priv"))});
  // The options passed to join hold pointers to this map and to the tree below, so both are locals
  // that outlive the call.
  ExternalPsks psks;
  for (const Json& psk : test.at("external_psks"))
    psks.emplace(field(psk, "psk_id"), SecretBytes::copy_of(field(psk, "psk")));
  // A JSON null means that no tree is supplied beside the Welcome; the option then stays a null
  // pointer and doesn't point to an empty tree.
  std::optional<RatchetTree> tree;
  if (!test.at("ratchet_tree").is_null()) tree = tls_decode<RatchetTree>(field(test, "ratchet_tree"));

  GroupConfig config;
  config.accept_public_handshake = true;
  config.resumption_psk_epochs = 16;
  JoinOptions options;
  options.ratchet_tree = tree ? &*tree : nullptr;
  options.external_psks = &psks;
  Group group =
      Group::join(config, std::get<Welcome>(message_field(test, "welcome").body), store, std::move(options));
  EXPECT_EQ(hex_of(group.epoch_authenticator()), test.at("initial_epoch_authenticator").get<std::string>());

  for (const Json& epoch : test.at("epochs")) {
    // Evaluated before the commit is merged, so the label names the epoch being left.
    SCOPED_TRACE("epoch " + std::to_string(group.epoch()));
    // Proposals are stored before the commit is processed because an MLS commit can refer to them
    // by hash alone.
    for (const Json& proposal : epoch.at("proposals")) {
      ProcessedMessage processed = group.process(tls_decode<MlsMessage>(hex(proposal.get<std::string>())));
      group.store_proposal(std::move(std::get<QueuedProposal>(processed.content)));
    }
    ProcessedMessage processed = group.process(message_field(epoch, "commit"));
    // Processing only stages the commit; the authenticator is compared after the merge, when the
    // group is in the new epoch.
    group.merge(std::move(std::get<StagedCommit>(processed.content)));
    EXPECT_EQ(hex_of(group.epoch_authenticator()), epoch.at("epoch_authenticator").get<std::string>());
  }
}

}  // namespace velaro::mls::vectors
