/*
 * Tests text against the strict JSON grammar and offers the test to SQL as a one-argument
 * function. The bytes must first pass the UTF-8 check; a scanner then walks them once, with one
 * index that its methods share and move forward. A method that returns false may leave the index
 * anywhere, because a failure ends the whole scan.
 */
#include "db/json_valid.h"

#include <sqlite3.h>

#include <vector>

#include "base/error.h"
#include "db/sql_connection.h"
#include "encoding/utf8.h"

namespace velaro::db {

namespace {

// A single pass without recursion, so that deep nesting cannot exhaust the
// stack; the open containers are kept on a heap-allocated stack instead.
class JsonScanner {
 public:
  explicit JsonScanner(std::string_view text) : text_(text) {}

  bool whole_text_is_one_value() {
    skip_white_space();
    if (!value()) return false;
    skip_white_space();
    return position_ == text_.size();
  }

 private:
  bool value() {
    // Each round starts where a value must begin. In [1,{}] the bracket is pushed and 1 read, the
    // comma leads to a second round, {} ends without being pushed, and the last bracket empties
    // the stack.
    for (;;) {
      // A value starts here.
      if (peek('{')) {
        ++position_;
        skip_white_space();
        // An empty object is settled here, because past this point a member name is required. It
        // then counts as a finished value, just like a scalar.
        if (peek('}')) {
          ++position_;
        } else {
          open_.push_back('{');
          if (!member_name()) return false;
          continue;
        }
      } else if (peek('[')) {
        ++position_;
        skip_white_space();
        if (peek(']')) {
          ++position_;
        } else {
          open_.push_back('[');
          continue;
        }
      } else if (!scalar()) {
        return false;
      }
      // A value ended: close containers until one continues with a comma.
      for (;;) {
        // With nothing left open the outermost value is complete; the caller checks what follows
        // it.
        if (open_.empty()) return true;
        skip_white_space();
        const char close = open_.back() == '{' ? '}' : ']';
        if (peek(close)) {
          ++position_;
          open_.pop_back();
          continue;
        }
        if (!peek(',')) return false;
        ++position_;
        skip_white_space();
        // A name must follow a comma in an object, so {"a":1,} fails here. In an array the next
        // round expects a value, so [1,] fails there.
        if (open_.back() == '{' && !member_name()) return false;
        break;
      }
    }
  }

  // A member's name and its colon, leaving the position at its value.
  bool member_name() {
    if (!peek('"') || !string()) return false;
    skip_white_space();
    if (!peek(':')) return false;
    ++position_;
    skip_white_space();
    return true;
  }

  bool scalar() {
    if (peek('"')) return string();
    if (peek('-') || digit()) return number();
    return literal("true") || literal("false") || literal("null");
  }

  bool string() {
    ++position_;  // the opening quote
    while (position_ < text_.size()) {
      // The cast keeps bytes from 0x80 up positive where char is signed; otherwise the
      // control-character test below would reject all non-ASCII text.
      const auto c = static_cast<unsigned char>(text_[position_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (position_ == text_.size()) return false;
      const char escaped = text_[position_++];
      if (escaped == 'u') {
        for (int i = 0; i < 4; ++i)
          if (!hex_digit()) return false;
      } else if (std::string_view("\"\\/bfnrt").find(escaped) == std::string_view::npos) {
        return false;
      }
    }
    return false;
  }

  bool number() {
    if (peek('-')) ++position_;
    // A leading zero ends the integer part. Of 012 only the 0 is consumed, and the remaining 12
    // fails where a comma, a closing bracket or the end is expected.
    if (peek('0')) {
      ++position_;
    } else if (!digits()) {
      return false;
    }
    if (peek('.')) {
      ++position_;
      if (!digits()) return false;
    }
    if (peek('e') || peek('E')) {
      ++position_;
      if (peek('+') || peek('-')) ++position_;
      if (!digits()) return false;
    }
    return true;
  }

  bool digits() {
    const std::size_t start = position_;
    while (digit()) ++position_;
    return position_ > start;
  }

  bool digit() const {
    return position_ < text_.size() && text_[position_] >= '0' && text_[position_] <= '9';
  }

  bool hex_digit() {
    if (position_ == text_.size()) return false;
    const char c = text_[position_];
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) return false;
    ++position_;
    return true;
  }

  bool literal(std::string_view word) {
    if (text_.substr(position_, word.size()) != word) return false;
    position_ += word.size();
    return true;
  }

  bool peek(char c) const { return position_ < text_.size() && text_[position_] == c; }

  void skip_white_space() {
    while (position_ < text_.size()) {
      const char c = text_[position_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++position_;
    }
  }

  std::string_view text_;
  // Index of the next unread byte; it never passes text_.size(), which keeps the substr call in
  // literal() from throwing.
  std::size_t position_ = 0;
  // The opening bracket of each container not yet closed, innermost last.
  std::vector<char> open_;
};

void json_valid_function(sqlite3_context* context, int, sqlite3_value** arguments) {
  sqlite3_value* argument = arguments[0];
  switch (sqlite3_value_type(argument)) {
    // NULL yields NULL, which a CHECK constraint lets through, so a column that must hold JSON
    // also needs NOT NULL.
    case SQLITE_NULL:
      sqlite3_result_null(context);
      return;
    case SQLITE_BLOB:
      sqlite3_result_int(context, 0);
      return;
    default: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argument));
      if (text == nullptr) {
        sqlite3_result_error_nomem(context);
        return;
      }
      // The size is asked for after the text, since fetching the text may convert the value: the
      // integer 12 is tested as the two bytes 12 and passes.
      const auto size = static_cast<std::size_t>(sqlite3_value_bytes(argument));
      sqlite3_result_int(context, is_strict_json({text, size}) ? 1 : 0);
    }
  }
}

}  // namespace

bool is_strict_json(std::string_view text) {
  return is_valid_utf8(text) && JsonScanner(text).whole_text_is_one_value();
}

void register_json_valid(Connection& connection) {
  int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
#ifdef SQLITE_INNOCUOUS
  flags |= SQLITE_INNOCUOUS;  // usable in table checks when the schema is not trusted
#endif
  if (sqlite3_create_function_v2(connection.handle(), "json_valid", 1, flags, nullptr, json_valid_function,
                                 nullptr, nullptr, nullptr) != SQLITE_OK)
    throw Error(engine_error_text(connection.handle()));
}

}  // namespace velaro::db
