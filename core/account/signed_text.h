#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/bytes.h"

// Every signature of the system is over a short text: a label line such as
// "im/ek", then one line per signed value, joined by line feeds.
namespace velaro::account {

// One value as it stands on its line: texts unchanged, integers in decimal,
// byte strings in base64url without padding.
std::string text_line(std::string_view text);
std::string text_line(std::int64_t value);
std::string text_line(std::uint64_t value);
std::string text_line(ByteView bytes);

// Joins the lines with "\n", no line feed after the last one.
std::string join_lines(std::initializer_list<std::string> lines);

std::string dk_cert_text(std::string_view sid, ByteView dk_pub, std::int64_t created);
std::string ek_sign_text(std::string_view sid, ByteView ek_pub, std::int64_t created, std::int64_t expires);
std::string fk_sign_text(std::string_view owner_sid, std::string_view peer_sid, ByteView fk_pub,
                         std::int64_t created, std::int64_t expires);
std::string keybook_sign_text(std::string_view owner_sid, std::string_view peer_sid, std::uint64_t sequence,
                              std::uint64_t created, std::uint64_t expires, ByteView book_hash,
                              ByteView fk_key_id);
std::string invite_text(std::string_view sid, std::string_view username, std::int64_t expires,
                        std::string_view token);
std::string request_text(std::string_view method, std::string_view path, std::int64_t time, ByteView body);
std::string ws_auth_text(std::string_view sid, std::string_view nonce, std::int64_t time);

}  // namespace velaro::account
