/*
 * Builds the exact texts that get signed and verified. Each starts with a fixed tag naming its
 * purpose, so a signature over one kind of text does not fit another, followed by one field per
 * line. Signer and verifier must produce identical bytes, so changing a tag, the field order or an
 * encoding invalidates existing signatures.
 */
#include "account/signed_text.h"

#include "crypto/hash.h"
#include "encoding/base64url.h"

namespace velaro::account {

std::string text_line(std::string_view text) { return std::string(text); }
std::string text_line(std::int64_t value) { return std::to_string(value); }
std::string text_line(std::uint64_t value) { return std::to_string(value); }
// Base64url has no newline in its alphabet, so binary fields stay on one line.
std::string text_line(ByteView bytes) { return base64url_encode(bytes); }

std::string join_lines(std::initializer_list<std::string> lines) {
  std::string out;
  for (const auto& line : lines) {
    // Compares addresses rather than testing whether out is empty, so an empty first line still
    // gets its separator. No newline follows the last line.
    if (&line != lines.begin()) out.push_back('\n');
    out += line;
  }
  return out;
}

std::string dk_cert_text(std::string_view sid, ByteView dk_pub, std::int64_t created) {
  return join_lines({"im/dk-cert", text_line(sid), text_line(dk_pub), text_line(created)});
}

std::string ek_sign_text(std::string_view sid, ByteView ek_pub, std::int64_t created, std::int64_t expires) {
  return join_lines({"im/ek", text_line(sid), text_line(ek_pub), text_line(created), text_line(expires)});
}

std::string fk_sign_text(std::string_view owner_sid, std::string_view peer_sid, ByteView fk_pub,
                         std::int64_t created, std::int64_t expires) {
  return join_lines({"im/fk", text_line(owner_sid), text_line(peer_sid), text_line(fk_pub),
                     text_line(created), text_line(expires)});
}

// The book enters only as a hash, which the caller computes beforehand.
std::string keybook_sign_text(std::string_view owner_sid, std::string_view peer_sid, std::uint64_t sequence,
                              std::uint64_t created, std::uint64_t expires, ByteView book_hash,
                              ByteView fk_key_id) {
  return join_lines({"im/keybook", text_line(owner_sid), text_line(peer_sid), text_line(sequence),
                     text_line(created), text_line(expires), text_line(book_hash), text_line(fk_key_id)});
}

std::string invite_text(std::string_view sid, std::string_view username, std::int64_t expires,
                        std::string_view token) {
  return join_lines({"im/invite", text_line(sid), text_line(username), text_line(expires), text_line(token)});
}

// The body is hashed here, so an empty body still fills its line with the hash of no bytes.
std::string request_text(std::string_view method, std::string_view path, std::int64_t time, ByteView body) {
  return join_lines({"im/v1", text_line(method), text_line(path), text_line(time),
                     text_line(ByteView(crypto::sha256(body)))});
}

// The nonce goes in as the text received, without decoding.
std::string ws_auth_text(std::string_view sid, std::string_view nonce, std::int64_t time) {
  return join_lines({"im/ws-auth", text_line(sid), text_line(nonce), text_line(time)});
}

}  // namespace velaro::account
