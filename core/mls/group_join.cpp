// Joining a group from a Welcome.
#include <algorithm>

#include "crypto/aead.h"
#include "mls/group.h"
#include "mls/key_schedule.h"
#include "mls/mls_error.h"
#include "mls/suite.h"
#include "mls/tls_codec.h"
#include "mls/welcome_open.h"

namespace velaro::mls {

namespace tm = tree_math;

namespace {

// Pairs each PSK the Welcome names with its value, in the Welcome's order, which matters because
// the PSK secret is chained over the list. A null map is fine as long as the list is empty.
std::vector<PskInput> welcome_psks(const std::vector<PreSharedKeyId>& ids, const ExternalPsks* external) {
  std::vector<PskInput> inputs;
  for (const PreSharedKeyId& id : ids) {
    if (id.type == PskType::Resumption) {
      // Both branches refuse. The other usages belong to features not supported here, while an
      // application resumption PSK comes from an earlier epoch, which a new member was not part
      // of.
      if (id.usage != ResumptionUsage::Application)
        fail(MlsError::Kind::Unsupported, "joining a reinitialised or branched group is not supported");
      fail_invalid("the Welcome names a resumption PSK a new member cannot hold");
    }
    const SecretBytes* value = nullptr;
    if (external != nullptr)
      if (const auto found = external->find(id.psk_id); found != external->end()) value = &found->second;
    if (value == nullptr) fail_invalid("the Welcome names a pre-shared key this client does not hold");
    inputs.push_back({id, *value});
  }
  return inputs;
}

// The checks a joiner makes of the whole tree it is given.
void validate_tree(const RatchetTree& tree, const GroupContext& context,
                   const IdentityValidator* validate_identity) {
  // The hash comes first: it ties the tree, which may have arrived separately, to the context that
  // the later checks rely on.
  require_valid(tree.tree_hash() == context.tree_hash, "the ratchet tree does not match the tree hash");
  tree.check_parent_hashes();
  tree.check_unmerged_leaves();
  tree.check_unique_keys();
  for (LeafIndex index = 0; index < tree.leaf_count(); ++index) {
    const LeafNode* leaf = tree.leaf(index);
    if (leaf == nullptr) continue;
    LeafNodeRules rules;
    rules.source = leaf->source;
    // Leaves made by an update or commit are signed together with the group id and leaf index, so
    // one copied from another group or position fails here.
    rules.binding = {context.group_id, index};
    rules.group_extensions = &context.extensions;
    rules.validate_identity = validate_identity;
    validate_leaf_node(*leaf, rules);
  }
  check_tree_capabilities(tree, context.extensions);
}

}  // namespace

// Works inwards: the init key opens the group secrets, the joiner secret and PSKs give the member
// secret, and that gives the key to the group info. The group info's signature is left to the
// caller, since the signer's key is in the tree. The member secret is returned because join
// derives the epoch secret from it.
OpenedWelcome open_welcome(const Welcome& welcome, const EncryptedGroupSecrets& entry,
                           ByteView init_private_key, const ExternalPsks* external_psks) {
  if (welcome.cipher_suite != kCipherSuite) fail_invalid("the Welcome is not for cipher suite 1");
  const auto plain = decrypt_with_label(init_private_key, "Welcome", welcome.encrypted_group_info,
                                        entry.encrypted_group_secrets);
  require_valid(plain.has_value(), "the group secrets do not decrypt");
  OpenedWelcome out{tls_decode<GroupSecrets>(*plain), {}, {}};
  const SecretBytes psk_secret = compute_psk_secret(welcome_psks(out.secrets.psks, external_psks));
  out.member_secret = derive_member_secret(out.secrets.joiner_secret, psk_secret);
  const WelcomeKey key = welcome_key(derive_welcome_secret(out.member_secret));
  const auto info = crypto::aes_gcm_open(key.key, key.nonce, {}, welcome.encrypted_group_info);
  // A PSK with the right id but the wrong value also ends here, because it changes the welcome
  // key.
  require_valid(info.has_value(), "the group info does not decrypt");
  out.info = tls_decode<GroupInfo>(*info);
  return out;
}

// Opens the Welcome, checks the signed group info and the tree, then fills in a new group. Each
// failed check throws before store.remove, so the key package stays available after a failed join.
Group Group::join(const GroupConfig& config, const Welcome& welcome, KeyPackageStore& store,
                  JoinOptions options) {
  const EncryptedGroupSecrets* entry = nullptr;
  const KeyPackageBundle* bundle = nullptr;
  for (const EncryptedGroupSecrets& candidate : welcome.secrets) {
    // The first entry with a stored key package wins. The bundle belongs to the store and the
    // entry to the Welcome, so neither is copied.
    if ((bundle = store.find(candidate.new_member)) != nullptr) {
      entry = &candidate;
      break;
    }
  }
  if (entry == nullptr) fail_invalid("the Welcome is for none of this client's key packages");
  if (bundle->key_package.cipher_suite != welcome.cipher_suite)
    fail_invalid("the key package is for another cipher suite");

  const OpenedWelcome opened = open_welcome(welcome, *entry, bundle->init_private_key, options.external_psks);
  const GroupSecrets& secrets = opened.secrets;
  const GroupInfo& info = opened.info;
  const GroupContext& context = info.group_context;
  // The suite is tested again because this one comes from inside the encrypted group info, not
  // from the Welcome's outer field.
  require_valid(context.version == kMls10 && context.cipher_suite == kCipherSuite,
                "the group is not MLS 1.0 with cipher suite 1");

  RatchetTree tree;
  // A tree carried in the Welcome takes precedence over one given by the caller.
  if (const Extension* carried = info.extensions.find(extension_type::kRatchetTree))
    tree = tls_decode<RatchetTree>(carried->data);
  else if (options.ratchet_tree != nullptr)
    tree = *options.ratchet_tree;
  else
    fail_invalid("the Welcome carries no ratchet tree and none was given");

  // The verifying key comes from a tree not yet checked; validate_tree then ties that tree to the
  // signed context through its hash.
  const LeafNode* signer = tree.leaf(info.signer);
  require_valid(signer != nullptr && info.signature_valid(signer->signature_key),
                "the group info signature does not verify");
  validate_tree(tree, context, &options.validate_identity);
  // The match is on the leaf node of the key package, so the tree must hold it as it was
  // published.
  const auto own = tree.find_leaf(bundle->key_package.leaf_node);
  require_valid(own.has_value(), "this client's leaf is not in the tree");

  Group group;
  group.config_ = config;
  group.validate_identity_ = std::move(options.validate_identity);
  EpochState& state = group.state_;
  state.own_leaf = *own;
  state.private_keys.set(tm::leaf_node(*own), SecretBytes::copy_of(bundle->encryption_private_key));
  // The committer's path secret gives the keys from the shared ancestor upwards. In a full
  // four-leaf tree with the signer at leaf 0 and this member at leaf 2, the path is nodes 1 and 3,
  // the ancestor is node 3, and installation starts at step 1.
  if (secrets.path_secret) {
    const std::vector<PathStep> steps = tree.filtered_path(info.signer);
    const NodeIndex ancestor = tm::common_ancestor(tm::leaf_node(*own), tm::leaf_node(info.signer));
    const auto step =
        std::find_if(steps.begin(), steps.end(), [&](const PathStep& s) { return s.node == ancestor; });
    require_valid(step != steps.end(), "the path secret is for a node off the committer's path");
    state.private_keys.install_path(tree, steps, static_cast<std::size_t>(step - steps.begin()),
                                    SecretBytes::copy_of(*secrets.path_secret));
  }

  const Bytes encoded_context = tls_encode(context);
  state.secrets = EpochSecrets::from_epoch_secret(derive_epoch_secret(opened.member_secret, encoded_context));
  // Shows that this member derived the same epoch secrets as the signer; it has to precede any use
  // of them.
  require_valid(
      mac(state.secrets.confirmation_key, context.confirmed_transcript_hash) == info.confirmation_tag,
      "the group info's confirmation tag does not verify");
  state.context = context;
  state.confirmation_tag = info.confirmation_tag;
  state.interim_transcript_hash =
      interim_transcript_hash(context.confirmed_transcript_hash, info.confirmation_tag);
  state.tree = std::move(tree);
  // Takes no arguments and works from the state itself, so the secrets and the tree must be in
  // place first.
  state.plant_secret_tree();
  if (options.external_psks != nullptr)
    for (const auto& [psk_id, psk] : *options.external_psks)
      group.external_psks_.emplace(psk_id, SecretBytes::copy_of(psk));
  // An init key is meant for one join. This comes last because the bundle is not to be used once
  // its entry is gone.
  store.remove(entry->new_member);
  return group;
}

}  // namespace velaro::mls
