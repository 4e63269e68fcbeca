// crypto-basics, secret-tree, key-schedule, psk_secret, transcript-hashes and
// message-protection: the suite's labelled operations and the symmetric key
// schedule of an epoch.
#include <gtest/gtest.h>

#include <string>

#include "mls/framing.h"
#include "mls/hpke.h"
#include "mls/key_schedule.h"
#include "mls/message_protection.h"
#include "mls/secret_tree.h"
#include "mls/signer.h"
#include "mls/suite.h"
#include "mls/tls_codec.h"
#include "vector_formats.h"

namespace velaro::mls::vectors {

namespace {

// Returns the JSON string undecoded. Labels are used as that text, and expected outputs stay hex
// so that they can be compared with hex_of.
std::string text(const Json& object, const char* name) { return object.at(name).get<std::string>(); }

}  // namespace

void run_crypto_basics(const Json& test) {
  const Json& ref = test.at("ref_hash");
  EXPECT_EQ(hex_of(ref_hash(text(ref, "label"), field(ref, "value"))), text(ref, "out"));

  const Json& expand = test.at("expand_with_label");
  EXPECT_EQ(hex_of(expand_with_label(field(expand, "secret"), text(expand, "label"), field(expand, "context"),
                                     expand.at("length"))),
            text(expand, "out"));

  const Json& derive = test.at("derive_secret");
  EXPECT_EQ(hex_of(derive_secret(field(derive, "secret"), text(derive, "label"))), text(derive, "out"));

  const Json& tree = test.at("derive_tree_secret");
  EXPECT_EQ(hex_of(derive_tree_secret(field(tree, "secret"), text(tree, "label"), tree.at("generation"),
                                      tree.at("length"))),
            text(tree, "out"));

  const Json& sign = test.at("sign_with_label");
  const Bytes content = field(sign, "content");
  // The given signature is verified first, then made again from the private key. Comparing the
  // signature bytes works because signing is deterministic: the same key, label and content give
  // the same signature.
  EXPECT_TRUE(verify_with_label(field(sign, "pub"), text(sign, "label"), content, field(sign, "signature")));
  EXPECT_EQ(hex_of(sign_with_label(field(sign, "priv"), text(sign, "label"), content)),
            text(sign, "signature"));

  const Json& encrypt = test.at("encrypt_with_label");
  // Encryption picks a fresh ephemeral key on each call, so its output cannot be compared with the
  // given ciphertext. Instead the given ciphertext is opened, and then one of our own is made with
  // the public key and opened with the private key.
  const HpkeCiphertext sealed{field(encrypt, "kem_output"), field(encrypt, "ciphertext")};
  const auto opened =
      decrypt_with_label(field(encrypt, "priv"), text(encrypt, "label"), field(encrypt, "context"), sealed);
  // Has to be an ASSERT: the next line dereferences the optional, which is empty when decryption
  // fails.
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(hex_of(*opened), text(encrypt, "plaintext"));
  const HpkeCiphertext own = encrypt_with_label(field(encrypt, "pub"), text(encrypt, "label"),
                                                field(encrypt, "context"), field(encrypt, "plaintext"));
  const auto reopened =
      decrypt_with_label(field(encrypt, "priv"), text(encrypt, "label"), field(encrypt, "context"), own);
  ASSERT_TRUE(reopened.has_value());
  EXPECT_EQ(hex_of(*reopened), text(encrypt, "plaintext"));
}

// Checks the key and nonce that protect the sender data, then walks one secret tree through the
// listed generations of each leaf. The tree is kept for the whole run, so later steps also test
// the state that earlier ones left in it.
void run_secret_tree(const Json& test) {
  const Json& sender_data = test.at("sender_data");
  const SenderDataKey data_key =
      sender_data_key(field(sender_data, "sender_data_secret"), field(sender_data, "ciphertext"));
  EXPECT_EQ(hex_of(data_key.key), text(sender_data, "key"));
  EXPECT_EQ(hex_of(data_key.nonce), text(sender_data, "nonce"));

  const Json& leaves = test.at("leaves");
  // The position in the array is the leaf index, so the tree gets as many leaves as the array has
  // entries.
  SecretTree tree(field(test, "encryption_secret"), static_cast<std::uint32_t>(leaves.size()));
  const SenderRatchetLimits limits{0, UINT32_MAX};
  for (std::uint32_t leaf = 0; leaf < leaves.size(); ++leaf) {
    for (const Json& step : leaves[leaf]) {
      SCOPED_TRACE("leaf " + std::to_string(leaf) + " generation " + step.at("generation").dump());
      const std::uint32_t generation = step.at("generation");
      for (const auto kind : {RatchetKind::Handshake, RatchetKind::Application}) {
        const char* prefix = kind == RatchetKind::Handshake ? "handshake_" : "application_";
        // Looking up a key and using it up are two steps. The key and nonce are compared in
        // between, because consume takes the lookup by move and it must not be read afterwards.
        SenderRatchet::Lookup lookup = tree.look_up(leaf, kind, generation, limits);
        EXPECT_EQ(hex_of(lookup.key.key), text(step, (std::string(prefix) + "key").c_str()));
        EXPECT_EQ(hex_of(lookup.key.nonce), text(step, (std::string(prefix) + "nonce").c_str()));
        tree.consume(leaf, kind, std::move(lookup), limits);
      }
    }
  }
}

// Runs the epochs as a chain: the init secret of one epoch goes into the joiner secret of the
// next, and the file gives just the first one. The epochs therefore have to be taken in order, and
// a wrong init secret also spoils the epochs after it.
void run_key_schedule(const Json& test) {
  SecretBytes init_secret = SecretBytes::copy_of(field(test, "initial_init_secret"));
  std::uint64_t epoch = 0;
  for (const Json& step : test.at("epochs")) {
    SCOPED_TRACE("epoch " + std::to_string(epoch));
    GroupContext context;
    context.group_id = field(test, "group_id");
    // The context takes the number before the increment, so the first step is epoch 0 and the next
    // is epoch 1, as the trace above says.
    context.epoch = epoch++;
    context.tree_hash = field(step, "tree_hash");
    context.confirmed_transcript_hash = field(step, "confirmed_transcript_hash");
    // These bytes go into both the joiner secret and the epoch secret. Comparing them first tells
    // a codec error from an error in the key derivation.
    const Bytes encoded = tls_encode(context);
    EXPECT_EQ(hex_of(encoded), text(step, "group_context"));

    const SecretBytes joiner = derive_joiner_secret(init_secret, field(step, "commit_secret"), encoded);
    EXPECT_EQ(hex_of(joiner), text(step, "joiner_secret"));
    // The welcome secret and the epoch secret both branch off from this value. It has no expected
    // value of its own here, so an error in it shows up in those that follow.
    const SecretBytes member = derive_member_secret(joiner, field(step, "psk_secret"));
    EXPECT_EQ(hex_of(derive_welcome_secret(member)), text(step, "welcome_secret"));
    const EpochSecrets secrets = EpochSecrets::from_epoch_secret(derive_epoch_secret(member, encoded));
    EXPECT_EQ(hex_of(secrets.sender_data_secret), text(step, "sender_data_secret"));
    EXPECT_EQ(hex_of(secrets.encryption_secret), text(step, "encryption_secret"));
    EXPECT_EQ(hex_of(secrets.exporter_secret), text(step, "exporter_secret"));
    EXPECT_EQ(hex_of(secrets.external_secret), text(step, "external_secret"));
    EXPECT_EQ(hex_of(secrets.confirmation_key), text(step, "confirmation_key"));
    EXPECT_EQ(hex_of(secrets.membership_key), text(step, "membership_key"));
    EXPECT_EQ(hex_of(secrets.resumption_psk), text(step, "resumption_psk"));
    EXPECT_EQ(hex_of(secrets.epoch_authenticator), text(step, "epoch_authenticator"));
    EXPECT_EQ(hex_of(secrets.init_secret), text(step, "init_secret"));
    // The external secret is the seed of an HPKE key pair, and the vectors list its public half.
    EXPECT_EQ(hex_of(hpke_derive_key_pair(secrets.external_secret).public_key), text(step, "external_pub"));

    // The exporter label of these vectors is used as the text it is written in.
    const Json& exporter = step.at("exporter");
    EXPECT_EQ(hex_of(secrets.export_secret(text(exporter, "label"), field(exporter, "context"),
                                           exporter.at("length"))),
              text(exporter, "secret"));
    // A copy is needed because secrets is const and ends with this iteration, while the next epoch
    // still needs its init secret.
    init_secret = SecretBytes::copy_of(secrets.init_secret);
  }
}

void run_psk_secret(const Json& test) {
  // Filled completely before psks is built from it, so no later push_back can move the elements
  // while they are in use. Both loops walk the same array in order, which keeps values[index]
  // paired with its entry. With no PSKs both lists stay empty and the secret is computed from an
  // empty list.
  std::vector<Bytes> values;
  std::vector<PskInput> psks;
  for (const Json& entry : test.at("psks")) values.push_back(field(entry, "psk"));
  std::size_t index = 0;
  for (const Json& entry : test.at("psks")) {
    PreSharedKeyId id;
    id.type = PskType::External;
    id.psk_id = field(entry, "psk_id");
    id.psk_nonce = field(entry, "psk_nonce");
    psks.push_back({std::move(id), values[index++]});
  }
  EXPECT_EQ(hex_of(compute_psk_secret(psks)), text(test, "psk_secret"));
}

// Follows one commit through the transcript: the interim hash before it and the commit give the
// confirmed hash, and that hash with the confirmation tag gives the next interim hash. The
// expected tag comes from the commit itself and must be the MAC of the confirmed hash, so the
// confirmed hash has to be computed first.
void run_transcript_hashes(const Json& test) {
  const AuthenticatedContent commit = tls_decode<AuthenticatedContent>(field(test, "authenticated_content"));
  const Bytes confirmed = confirmed_transcript_hash(field(test, "interim_transcript_hash_before"), commit);
  EXPECT_EQ(hex_of(confirmed), text(test, "confirmed_transcript_hash_after"));
  EXPECT_EQ(hex_of(mac(field(test, "confirmation_key"), confirmed)), hex_of(commit.auth.confirmation_tag));
  EXPECT_EQ(hex_of(interim_transcript_hash(confirmed, commit.auth.confirmation_tag)),
            text(test, "interim_transcript_hash_after"));
}

namespace {

// The group of the message-protection vectors: two members, the sender at leaf 1.
struct ProtectionGroup {
  GroupContext context;
  Bytes signature_pub;
  Bytes membership_key;
  Bytes sender_data_secret;
  Bytes encryption_secret;

  // Using a key changes the tree, so each message gets a new one that starts at the first
  // generation. Sender and receiver then derive the same key from the same encryption secret.
  SecretTree fresh_tree() const { return SecretTree(encryption_secret, 2); }

  // Opens a message by its wire format and returns the content. The sender data of a private
  // message is decrypted first, since it says which leaf and generation the content key belongs
  // to. A bad signature is recorded as a test failure, but the content is still returned; a body
  // of some other format makes std::get throw.
  FramedContent unprotect(const MlsMessage& message) const {
    AuthenticatedContent content;
    if (const auto* plain = message.as<PublicMessage>()) {
      content = unprotect_public(*plain, membership_key, context);
    } else {
      const auto& sealed = std::get<PrivateMessage>(message.body);
      SecretTree tree = fresh_tree();
      content = decrypt_private(sealed, decrypt_sender_data(sealed, sender_data_secret), tree, {});
    }
    EXPECT_TRUE(content_signature_valid(content, signature_pub, context));
    return content.content;
  }
};

template <class Content>
void check_protection(const ProtectionGroup& group, const Signer& signer, const Content& expected,
                      const Json& test, const char* public_field, const char* private_field) {
  SCOPED_TRACE(private_field);
  for (const char* name : {public_field, private_field}) {
    // Application data has no public form in the vectors, as MLS sends it encrypted only, so its
    // public field is null.
    if (name == nullptr) continue;
    const FramedContent content =
        group.unprotect(tls_decode<MlsMessage>(hex(test.at(name).get<std::string>())));
    EXPECT_EQ(std::get<Content>(content.content), expected) << name;
  }

  // Protect the same content ourselves, both ways, and read it back.
  AuthenticatedContent own;
  own.content.group_id = group.context.group_id;
  own.content.epoch = group.context.epoch;
  own.content.sender = Sender::member(1);
  own.content.content = expected;
  // A commit is framed with a confirmation tag, other content without one. These checks do not
  // compare the tag with the key schedule, so any 32 bytes will do.
  if (own.content.content_type() == ContentType::Commit) own.auth.confirmation_tag = Bytes(32, 7);
  if (public_field != nullptr) {
    // The signature covers the wire format, so the format is set before signing, and the content
    // is signed again below for the private form. Reusing the public signature there would fail
    // the check in unprotect.
    own.wire_format = WireFormat::PublicMessage;
    sign_content(own, signer.seed(), group.context);
    const MlsMessage message{protect_public(own, group.membership_key, group.context)};
    EXPECT_EQ(std::get<Content>(group.unprotect(tls_decode<MlsMessage>(tls_encode(message))).content),
              expected);
  }
  own.wire_format = WireFormat::PrivateMessage;
  sign_content(own, signer.seed(), group.context);
  // The sender's tree is separate from the one unprotect makes. Sharing one would let the sender
  // use up the key that the receiver needs.
  SecretTree tree = group.fresh_tree();
  const MlsMessage message{protect_private(own, tree, group.sender_data_secret, 0)};
  EXPECT_EQ(std::get<Content>(group.unprotect(tls_decode<MlsMessage>(tls_encode(message))).content),
            expected);
}

}  // namespace

void run_message_protection(const Json& test) {
  ProtectionGroup group;
  group.context.group_id = field(test, "group_id");
  group.context.epoch = test.at("epoch");
  group.context.tree_hash = field(test, "tree_hash");
  group.context.confirmed_transcript_hash = field(test, "confirmed_transcript_hash");
  group.signature_pub = field(test, "signature_pub");
  group.membership_key = field(test, "membership_key");
  group.sender_data_secret = field(test, "sender_data_secret");
  group.encryption_secret = field(test, "encryption_secret");
  const Signer signer = Signer::from_seed(field(test, "signature_priv"));
  // The checks below sign with this signer and verify with signature_pub. If the two did not
  // belong together, each of them would fail for that one reason, so the run stops here.
  ASSERT_EQ(hex_of(signer.public_key()), text(test, "signature_pub"));

  check_protection(group, signer, tls_decode<Proposal>(field(test, "proposal")), test, "proposal_pub",
                   "proposal_priv");
  check_protection(group, signer, tls_decode<Commit>(field(test, "commit")), test, "commit_pub",
                   "commit_priv");
  // The application field holds the plain payload, so it is wrapped as it is, while the proposal
  // and the commit are decoded from their TLS encoding.
  check_protection(group, signer, ApplicationData{field(test, "application")}, test, nullptr,
                   "application_priv");
}

}  // namespace velaro::mls::vectors
