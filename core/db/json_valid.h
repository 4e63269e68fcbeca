#pragma once

#include <string_view>

namespace velaro::db {

class Connection;

// Whether the text is one JSON value by the grammar of RFC 8259, nothing
// before or after it but white space, and valid UTF-8. No extensions: no
// comments, trailing commas, single quotes or bare words.
bool is_strict_json(std::string_view text);

// Makes `json_valid(text)` (deterministic) available to the connection's SQL,
// so that the tables' checks hold on engines without a JSON extension; where
// the engine has its own, this one takes its place with the same meaning.
void register_json_valid(Connection& connection);

}  // namespace velaro::db
