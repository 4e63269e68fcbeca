#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velaro::voicefx {

// A pull reader over one JSON text. Every fault ends the read with an Error
// whose text ends in " at line L column C" (both counted from 1), so that a
// broken configuration points at its own place.
class JsonReader {
 public:
  explicit JsonReader(std::string_view text) : text_(text) {}

  // Enters an object; `expected` names the record in a type error ("struct Preset").
  void begin_object(std::string_view expected);
  // Reads the next key of the current object; false at its closing brace.
  bool next_key(std::string& key);
  // Enters an array; `expected` names what was wanted in a type error.
  void begin_array(std::string_view expected);
  // True when another element follows; false at the closing bracket.
  bool next_element();

  // Consumes a null when one comes next.
  bool take_null();
  float read_float();
  std::uint32_t read_u32();
  bool read_bool();
  std::string read_string();
  // Skips one value of any kind.
  void skip_value();
  // Only whitespace may follow the document's value.
  void end_document();

  // Fails at the start of the latest key, or at the brace that closed the
  // latest object.
  [[noreturn]] void fail_at_mark(std::string_view message) const;

 private:
  struct Number {
    std::string_view text;
    bool integer;
  };

  [[noreturn]] void fail_at(std::size_t offset, std::string_view message) const;
  [[noreturn]] void fail_type(std::string_view expected);
  void skip_whitespace();
  char peek_value();
  void expect_word(std::string_view word);
  Number scan_number();
  std::string scan_string();
  void append_escape(std::string& out);
  unsigned read_hex4();
  void enter(char open, std::string_view expected);
  bool next_in_container(char close);

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t mark_ = 0;
  // One entry per open object or array: whether its first entry is still to come.
  std::vector<bool> first_;
};

}  // namespace velaro::voicefx
