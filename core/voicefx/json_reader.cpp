/*
 * Walks a JSON text from front to back with one cursor and hands out each value when the caller
 * asks for it, so no tree is built. A caller opens an object or array, alternates next_key or
 * next_element with a read or skip_value until it gets false, and finishes with end_document. The
 * typed reads look at the first character through peek_value, then leave the rest to the scanners,
 * which move the cursor. The text is only viewed, so its characters must outlive the reader. A
 * fault throws and does not put the cursor back.
 */
#include "voicefx/json_reader.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "base/error.h"

namespace velaro::voicefx {
namespace {

// Deeper nesting than this is refused rather than recursed into.
constexpr std::size_t kMaxDepth = 128;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Writes one code point as one to four bytes: the lead byte's high bits give the length and each
// later byte carries six bits, so U+00E9 becomes C3 A9. Surrogates are not checked here;
// append_escape refuses or combines them first.
void append_utf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

void JsonReader::fail_at(std::size_t offset, std::string_view message) const {
  const std::string_view before = text_.substr(0, std::min(offset, text_.size()));
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t line_start = before.rfind('\n');
  const std::size_t column = line_start == std::string_view::npos ? offset + 1 : offset - line_start;
  throw Error(std::string(message) + " at line " + std::to_string(line) + " column " + std::to_string(column));
}

void JsonReader::fail_at_mark(std::string_view message) const { fail_at(mark_, message); }

void JsonReader::skip_whitespace() {
  while (pos_ < text_.size()) {
    const char c = text_[pos_];
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
    ++pos_;
  }
}

char JsonReader::peek_value() {
  skip_whitespace();
  // Past this check text_[pos_] can be read, which fail_type and the typed reads rely on.
  if (pos_ >= text_.size()) fail_at(pos_, "EOF while parsing a value");
  return text_[pos_];
}

void JsonReader::expect_word(std::string_view word) {
  // The character after the word is not examined: in `nullx` the x stays behind and fails the next
  // separator or end check.
  if (text_.substr(pos_, word.size()) != word) fail_at(pos_, "expected value");
  pos_ += word.size();
}

void JsonReader::enter(char open, std::string_view expected) {
  if (peek_value() != open) fail_type(expected);
  // Tested before the push, so 128 open containers are accepted and the 129th is refused. This
  // also bounds the recursion of skip_value.
  if (first_.size() >= kMaxDepth) fail_at(pos_, "recursion limit exceeded");
  ++pos_;
  first_.push_back(true);
}

bool JsonReader::next_in_container(char close) {
  const std::string_view eof = close == '}' ? "EOF while parsing an object" : "EOF while parsing a list";
  skip_whitespace();
  if (pos_ >= text_.size()) fail_at(pos_, eof);
  if (text_[pos_] == close) {
    // The mark moves to the closing brace or bracket, so after a nested container fail_at_mark no
    // longer points at the key in front of it.
    mark_ = pos_++;
    first_.pop_back();
    return false;
  }
  // Every entry but the first needs a comma, and a closer may not follow it: `[1,]` fails here,
  // while `[,1]` fails when the value is read at the comma.
  if (!first_.back()) {
    if (text_[pos_] != ',') fail_at(pos_, close == '}' ? "expected `,` or `}`" : "expected `,` or `]`");
    ++pos_;
    skip_whitespace();
    if (pos_ >= text_.size()) fail_at(pos_, eof);
    if (text_[pos_] == close) fail_at(pos_, "trailing comma");
  }
  first_.back() = false;
  return true;
}

void JsonReader::begin_object(std::string_view expected) { enter('{', expected); }

bool JsonReader::next_key(std::string& key) {
  if (!next_in_container('}')) return false;
  if (text_[pos_] != '"') fail_at(pos_, "key must be a string");
  // Marked before the scan moves on, so fail_at_mark points at the key's opening quote.
  mark_ = pos_;
  key = scan_string();
  skip_whitespace();
  if (pos_ >= text_.size()) fail_at(pos_, "EOF while parsing an object");
  if (text_[pos_] != ':') fail_at(pos_, "expected `:`");
  ++pos_;
  return true;
}

void JsonReader::begin_array(std::string_view expected) { enter('[', expected); }

bool JsonReader::next_element() { return next_in_container(']'); }

bool JsonReader::take_null() {
  if (peek_value() != 'n') return false;
  expect_word("null");
  return true;
}

JsonReader::Number JsonReader::scan_number() {
  const std::size_t start = pos_;
  const auto digits = [&] {
    const std::size_t from = pos_;
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
    return pos_ > from;
  };
  if (pos_ < text_.size() && text_[pos_] == '-') ++pos_;
  if (pos_ >= text_.size() || !is_digit(text_[pos_])) fail_at(start, pos_ == start ? "expected value" : "invalid number");
  // A leading zero stands alone: of `012` only `0` is taken, and the `1` fails the next separator
  // or end check.
  if (text_[pos_] == '0') {
    ++pos_;
  } else {
    digits();
  }
  bool integer = true;
  if (pos_ < text_.size() && text_[pos_] == '.') {
    ++pos_;
    integer = false;
    if (!digits()) fail_at(pos_, "invalid number");
  }
  if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    ++pos_;
    integer = false;
    if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (!digits()) fail_at(pos_, "invalid number");
  }
  return {text_.substr(start, pos_ - start), integer};
}

float JsonReader::read_float() {
  const char c = peek_value();
  if (c != '-' && !is_digit(c)) fail_type("f32");
  const std::size_t start = pos_;
  const Number number = scan_number();
  float value = 0;
  // scan_number has already enforced the JSON grammar, so this only converts; a number such as
  // `1e99`, too large for a float, is refused.
  const auto [end, ec] = std::from_chars(number.text.data(), number.text.data() + number.text.size(), value);
  if (ec != std::errc() || end != number.text.data() + number.text.size()) fail_at(start, "number out of range");
  return value;
}

std::uint32_t JsonReader::read_u32() {
  const char c = peek_value();
  if (c != '-' && !is_digit(c)) fail_type("u32");
  const std::size_t start = pos_;
  const Number number = scan_number();
  std::string shown = "`";
  shown.append(number.text).append("`");
  // A fraction or exponent is refused even when the value is whole, so `1.0` and `1e3` both fail.
  if (!number.integer) fail_at(start, "invalid type: floating point " + shown + ", expected u32");
  const bool negative = number.text.front() == '-';
  // The digits are read without the sign into 64 bits, so 4294967296 is seen as too large instead
  // of wrapping to 0. `-0` passes as 0, `-1` does not.
  const std::string_view digits = number.text.substr(negative ? 1 : 0);
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || value > std::numeric_limits<std::uint32_t>::max() || (negative && value != 0))
    fail_at(start, "invalid value: integer " + shown + ", expected u32");
  return static_cast<std::uint32_t>(value);
}

bool JsonReader::read_bool() {
  const char c = peek_value();
  if (c == 't') {
    expect_word("true");
    return true;
  }
  if (c == 'f') {
    expect_word("false");
    return false;
  }
  fail_type("a boolean");
}

std::string JsonReader::read_string() {
  if (peek_value() != '"') fail_type("a string");
  return scan_string();
}

// Uses the same scanners as the typed reads, so a skipped value must be well formed too.
void JsonReader::skip_value() {
  switch (peek_value()) {
    case '{': {
      enter('{', "");
      std::string key;
      while (next_key(key)) skip_value();
      return;
    }
    case '[':
      enter('[', "");
      while (next_element()) skip_value();
      return;
    case '"':
      scan_string();
      return;
    case 't':
      expect_word("true");
      return;
    case 'f':
      expect_word("false");
      return;
    case 'n':
      expect_word("null");
      return;
    default:
      scan_number();
  }
}

void JsonReader::end_document() {
  skip_whitespace();
  if (pos_ != text_.size()) fail_at(pos_, "trailing characters");
}

void JsonReader::fail_type(std::string_view expected) {
  // Kept because describing the value found can move the cursor; a malformed string or number
  // raises its own error instead.
  const std::size_t start = pos_;
  std::string found;
  switch (text_[pos_]) {
    case '"':
      found = "string \"" + scan_string() + "\"";
      break;
    case 't':
    case 'f':
      found = std::string("boolean `") + (text_[pos_] == 't' ? "true" : "false") + "`";
      break;
    case 'n':
      found = "null";
      break;
    case '{':
      found = "map";
      break;
    case '[':
      found = "sequence";
      break;
    default: {
      const Number number = scan_number();
      found = (number.integer ? "integer `" : "floating point `") + std::string(number.text) + "`";
    }
  }
  fail_at(start, "invalid type: " + found + ", expected " + std::string(expected));
}

std::string JsonReader::scan_string() {
  ++pos_;  // the opening quote
  std::string out;
  while (true) {
    if (pos_ >= text_.size()) fail_at(pos_, "EOF while parsing a string");
    // Where char is signed, bytes from 0x80 up are negative; the cast below keeps them from being
    // taken for control characters.
    const char c = text_[pos_];
    if (c == '"') {
      ++pos_;
      return out;
    }
    if (c == '\\') {
      append_escape(out);
    } else if (static_cast<unsigned char>(c) < 0x20) {
      fail_at(pos_, "control character (\\u0000-\\u001F) found while parsing a string");
    } else {
      out += c;
      ++pos_;
    }
  }
}

unsigned JsonReader::read_hex4() {
  if (text_.size() - pos_ < 4) fail_at(pos_, "EOF while parsing a string");
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, value, 16);
  // from_chars stops at the first character that is no hex digit, so `12G4` converts two digits
  // without an error code; comparing the end catches it.
  if (ec != std::errc() || end != text_.data() + pos_ + 4) fail_at(pos_, "invalid escape");
  pos_ += 4;
  return value;
}

void JsonReader::append_escape(std::string& out) {
  const std::size_t start = pos_++;
  if (pos_ >= text_.size()) fail_at(pos_, "EOF while parsing a string");
  const char c = text_[pos_++];
  switch (c) {
    case '"':
    case '\\':
    case '/':
      out += c;
      return;
    case 'b':
      out += '\b';
      return;
    case 'f':
      out += '\f';
      return;
    case 'n':
      out += '\n';
      return;
    case 'r':
      out += '\r';
      return;
    case 't':
      out += '\t';
      return;
    case 'u':
      break;
    default:
      fail_at(start, "invalid escape");
  }
  unsigned cp = read_hex4();
  if (cp >= 0xDC00 && cp <= 0xDFFF) fail_at(start, "lone trailing surrogate in hex escape");
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    if (text_.substr(pos_, 2) != "\\u") fail_at(start, "lone leading surrogate in hex escape");
    pos_ += 2;
    const unsigned low = read_hex4();
    if (low < 0xDC00 || low > 0xDFFF) fail_at(start, "lone leading surrogate in hex escape");
    // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
  }
  append_utf8(out, cp);
}

}  // namespace velaro::voicefx
