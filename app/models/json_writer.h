#pragma once

#include <QByteArray>
#include <QStringView>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string_view>

// The compact JSON text of a value, written without nlohmann's serializer
// (its set-up and byte-by-byte decoding cost more than the records it writes).
namespace velaro::app::models {

// Byte for byte what nlohmann::ordered_json::dump() writes: no indent, UTF-8
// kept as it is, only '"', '\', and control characters escaped, numbers as
// nlohmann formats them. A text that is not valid UTF-8 throws the same
// nlohmann type_error (316) that dump throws.
QByteArray writeJson(const nlohmann::ordered_json& value);

// The writer behind writeJson, for a record that writes its keys itself
// instead of building a Json first (a message's line of its log): the text
// is what writeJson gives for the Json the record would have built. Writes
// into the array's own bytes, growing it by doubling; each step makes room
// first and then writes without checks.
class JsonTextWriter {
 public:
  JsonTextWriter() = default;
  // Its pointers are into its own bytes.
  JsonTextWriter(const JsonTextWriter&) = delete;
  JsonTextWriter& operator=(const JsonTextWriter&) = delete;

  void value(const nlohmann::ordered_json& json);
  void text(std::string_view utf8);
  // As text(text.toStdString()), without the copy for plain ASCII.
  void text(QStringView text);
  void integer(std::int64_t number) { integerOf(number); }
  void boolean(bool value) { put(value ? std::string_view("true") : std::string_view("false")); }

  // The keys of one object; a value under a key is written by the calls
  // above, or as an object or a list of its own, written the same way. An
  // inner object or list always stands under a key or in a list, so the
  // object around it has a key before the next one once it ends.
  void beginObject() {
    put('{');
    firstKey_ = true;
  }
  void key(std::string_view name);
  // A key that is a text of the record (a map's key), not one of its names.
  void key(QStringView name);
  void endObject() {
    put('}');
    firstKey_ = false;
  }
  // A list's elements, with nextElement() between each and the next.
  void beginArray() { put('['); }
  void nextElement() { put(','); }
  void endArray() {
    put(']');
    firstKey_ = false;
  }
  // A key whose name is plain ASCII with nothing to escape, as the names of
  // the models' tables are: copied as it is.
  [[gnu::always_inline]] void plainKey(std::string_view name) {
    room(name.size() + 4);
    char* out = at_;
    *out = ',';
    out += firstKey_ ? 0 : 1;
    firstKey_ = false;
    *out++ = '"';
    std::memcpy(out, name.data(), name.size());
    out += name.size();
    std::memcpy(out, "\":", 2);
    at_ = out + 2;
  }

  QByteArray finish() {
    text_.truncate(at_ - text_.data());
    return std::move(text_);
  }

 private:
  void room(std::size_t bytes) {
    if (static_cast<std::size_t>(end_ - at_) < bytes) grow(bytes);
  }
  void grow(std::size_t bytes);
  void put(char byte) {
    room(1);
    *at_++ = byte;
  }
  void put(std::string_view bytes) {
    room(bytes.size());
    std::memcpy(at_, bytes.data(), bytes.size());
    at_ += bytes.size();
  }
  void escape(std::uint8_t byte);
  template <class Integer>
  void integerOf(Integer number) {
    room(24);
    // A time in milliseconds has thirteen digits: eight at once.
    if (number >= 100'000'000) {
      at_ = longDigits(at_, static_cast<std::uint64_t>(number));
    } else {
      at_ = std::to_chars(at_, end_, number).ptr;
    }
  }
  // The digits of a number from 10^8, as to_chars writes them.
  static char* longDigits(char* out, std::uint64_t number);
  void real(double number);

  // A record's text mostly fits at once.
  QByteArray text_{256, Qt::Uninitialized};
  char* at_ = text_.data();
  char* end_ = at_ + text_.size();
  bool firstKey_ = true;
};

}  // namespace velaro::app::models
