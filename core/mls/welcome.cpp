/*
 * Encodes and decodes the structures of a welcome, and signs and verifies the group info. Fields
 * carry no names or numbers on the wire, so each decode must read them in exactly the order its
 * encode writes them. A decode stops after its own last field and leaves what follows in the
 * reader, which lets these types stand in lists.
 */
#include "mls/welcome.h"

#include "mls/suite.h"
#include "mls/tls_codec.h"

namespace velaro::mls {

// Shared by sign, signature_valid and encode, so the bytes signed are the bytes sent before the
// signature. A field added here must be read in decode at the same place.
void GroupInfo::encode_content(TlsWriter& writer) const {
  group_context.encode(writer);
  extensions.encode(writer);
  writer.opaque(confirmation_tag);
  writer.u32(signer);
}

void GroupInfo::sign(ByteView signature_seed) {
  TlsWriter content;
  encode_content(content);
  signature = sign_with_label(signature_seed, "GroupInfoTBS", content.bytes());
}

bool GroupInfo::signature_valid(ByteView signature_key) const {
  TlsWriter content;
  encode_content(content);
  return verify_with_label(signature_key, "GroupInfoTBS", content.bytes(), signature);
}

void GroupInfo::encode(TlsWriter& writer) const {
  encode_content(writer);
  writer.opaque(signature);
}

GroupInfo GroupInfo::decode(TlsReader& reader) {
  GroupInfo out;
  out.group_context = GroupContext::decode(reader);
  out.extensions = ExtensionList::decode(reader);
  out.confirmation_tag = reader.opaque();
  out.signer = reader.u32();
  out.signature = reader.opaque();
  return out;
}

void GroupSecrets::encode(TlsWriter& writer) const {
  writer.opaque(joiner_secret);
  // Written by hand in the form of write_optional, which needs a value with its own encode, while
  // a secret goes out as an opaque.
  writer.boolean(path_secret.has_value());
  if (path_secret) writer.opaque(*path_secret);
  write_list(writer, psks);
}

GroupSecrets GroupSecrets::decode(TlsReader& reader) {
  GroupSecrets out;
  out.joiner_secret = reader.secret();
  if (reader.boolean()) out.path_secret = reader.secret();
  out.psks = read_list<PreSharedKeyId>(reader);
  return out;
}

void EncryptedGroupSecrets::encode(TlsWriter& writer) const {
  writer.opaque(new_member);
  encrypted_group_secrets.encode(writer);
}

EncryptedGroupSecrets EncryptedGroupSecrets::decode(TlsReader& reader) {
  EncryptedGroupSecrets out;
  out.new_member = reader.opaque();
  out.encrypted_group_secrets = HpkeCiphertext::decode(reader);
  return out;
}

void Welcome::encode(TlsWriter& writer) const {
  writer.u16(cipher_suite);
  write_list(writer, secrets);
  writer.opaque(encrypted_group_info);
}

Welcome Welcome::decode(TlsReader& reader) {
  Welcome out;
  out.cipher_suite = reader.u16();
  out.secrets = read_list<EncryptedGroupSecrets>(reader);
  out.encrypted_group_info = reader.opaque();
  return out;
}

}  // namespace velaro::mls
