#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "wire/record.h"
#include "wire/types.h"

// The byte codec shared by both sides of the boundary: little-endian numbers,
// lengths and counts as 32-bit integers, no tags and no padding. Every value
// type has a Coder with size(), write() and read(); the generic ones are here,
// each side adds the coders of its own strings, byte strings and secrets.
namespace velaro::wire {

static_assert(std::endian::native == std::endian::little, "the wire format is little-endian");

// A buffer that does not hold what its reader expects.
class DecodeError : public std::runtime_error {
 public:
  enum class Kind { end_of_data, negative_length, invalid_utf8, length_mismatch };
  DecodeError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

// A value too long to be framed by a 32-bit length.
class EncodeError : public std::length_error {
 public:
  using std::length_error::length_error;
};

inline constexpr std::size_t kMaxLength = std::numeric_limits<std::int32_t>::max();

// Reads values from a buffer. Reads are bounded by the whole buffer; the data
// length is only compared with the read position at the end (finish).
class Reader {
 public:
  Reader(std::span<const std::uint8_t> buffer, std::size_t data_length)
      : buffer_(buffer), data_length_(data_length) {}
  explicit Reader(std::span<const std::uint8_t> data) : Reader(data, data.size()) {}

  std::span<const std::uint8_t> take(std::size_t count) {
    if (count > buffer_.size() - position_) {
      throw DecodeError(DecodeError::Kind::end_of_data,
                        "failed to fill whole buffer: " + std::to_string(count) +
                            " bytes needed at position " + std::to_string(position_) + " of a buffer of " +
                            std::to_string(buffer_.size()));
    }
    auto bytes = buffer_.subspan(position_, count);
    position_ += count;
    return bytes;
  }

  template <class T>
  requires std::is_arithmetic_v<T> T number() {
    T value;
    std::memcpy(&value, take(sizeof(T)).data(), sizeof(T));
    return value;
  }

  // A length or count: a signed 32-bit number that must not be negative.
  std::size_t length() {
    const auto value = number<std::int32_t>();
    if (value < 0) {
      throw DecodeError(DecodeError::Kind::negative_length,
                        "capacity overflow: negative length or count " + std::to_string(value));
    }
    return static_cast<std::size_t>(value);
  }

  std::size_t position() const { return position_; }
  std::size_t remaining() const { return buffer_.size() - position_; }

  // The check after the last argument: the reads ended exactly at the data length.
  void finish() const {
    if (position_ != data_length_) {
      throw DecodeError(DecodeError::Kind::length_mismatch,
                        "assertion `left == right` failed: data length " + std::to_string(data_length_) +
                            ", read position " + std::to_string(position_));
    }
  }

 private:
  std::span<const std::uint8_t> buffer_;
  std::size_t data_length_;
  std::size_t position_ = 0;
};

// Writes values into memory that was sized for them beforehand.
class Writer {
 public:
  explicit Writer(std::span<std::uint8_t> out) : out_(out) {}

  void put(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > out_.size() - position_)
      throw std::logic_error("wire writer: value larger than its size");
    if (!bytes.empty()) std::memcpy(out_.data() + position_, bytes.data(), bytes.size());
    position_ += bytes.size();
  }

  template <class T>
  requires std::is_arithmetic_v<T>
  void number(T value) {
    std::uint8_t bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    put(bytes);
  }

  void length(std::size_t value) {
    if (value > kMaxLength) throw EncodeError("value too long for the wire: " + std::to_string(value));
    number(static_cast<std::uint32_t>(value));
  }

  std::size_t position() const { return position_; }

 private:
  std::span<std::uint8_t> out_;
  std::size_t position_ = 0;
};

template <class T>
struct Coder;

template <class T>
std::size_t encoded_size(const T& value) {
  return Coder<T>::size(value);
}
template <class T>
void encode(Writer& writer, const T& value) {
  Coder<T>::write(writer, value);
}
template <class T>
T decode(Reader& reader) {
  return Coder<T>::read(reader);
}

// Fixed-width numbers and bool (any non-zero byte reads as true).
template <class T>
requires std::is_arithmetic_v<T>
struct Coder<T> {
  static std::size_t size(T) { return sizeof(T); }
  static void write(Writer& writer, T value) {
    if constexpr (std::is_same_v<T, bool>) {
      writer.number<std::uint8_t>(value ? 1 : 0);
    } else {
      writer.number(value);
    }
  }
  static T read(Reader& reader) {
    if constexpr (std::is_same_v<T, bool>) {
      return reader.number<std::uint8_t>() != 0;
    } else {
      return reader.number<T>();
    }
  }
};

// A byte string of any container of bytes: length, then the bytes.
template <class Container>
struct ByteStringCoder {
  static std::size_t size(const Container& value) { return 4 + static_cast<std::size_t>(value.size()); }
  static void write(Writer& writer, const Container& value) {
    writer.length(static_cast<std::size_t>(value.size()));
    writer.put({reinterpret_cast<const std::uint8_t*>(value.data()), static_cast<std::size_t>(value.size())});
  }
  static std::span<const std::uint8_t> read_view(Reader& reader) { return reader.take(reader.length()); }
};

template <>
struct Coder<Bytes> : ByteStringCoder<Bytes> {
  static Bytes read(Reader& reader) {
    auto view = read_view(reader);
    return Bytes(view.begin(), view.end());
  }
};

// A list of any container: count, then the items.
template <class List>
struct ListCoder {
  using Item = typename List::value_type;
  static std::size_t size(const List& list) {
    std::size_t total = 4;
    for (const Item& item : list) total += encoded_size(item);
    return total;
  }
  static void write(Writer& writer, const List& list) {
    writer.length(static_cast<std::size_t>(list.size()));
    for (const Item& item : list) encode(writer, item);
  }
  static List read(Reader& reader) {
    const std::size_t count = reader.length();
    List list;
    for (std::size_t i = 0; i < count; ++i) list.push_back(decode<Item>(reader));
    return list;
  }
};

template <class T, class A>
struct Coder<std::vector<T, A>> : ListCoder<std::vector<T, A>> {};

// A presence byte, then the value when present.
template <class T>
struct Coder<std::optional<T>> {
  static std::size_t size(const std::optional<T>& value) { return 1 + (value ? encoded_size(*value) : 0); }
  static void write(Writer& writer, const std::optional<T>& value) {
    encode(writer, value.has_value());
    if (value) encode(writer, *value);
  }
  static std::optional<T> read(Reader& reader) {
    if (!decode<bool>(reader)) return std::nullopt;
    return decode<T>(reader);
  }
};

template <class A, class B>
struct Coder<std::pair<A, B>> {
  static std::size_t size(const std::pair<A, B>& value) {
    return encoded_size(value.first) + encoded_size(value.second);
  }
  static void write(Writer& writer, const std::pair<A, B>& value) {
    encode(writer, value.first);
    encode(writer, value.second);
  }
  static std::pair<A, B> read(Reader& reader) {
    A first = decode<A>(reader);
    return {std::move(first), decode<B>(reader)};
  }
};

// A record: its fields in wire order, nothing around them.
template <Record R>
struct Coder<R> {
  static_assert(lists_every_member<R>, "fields() must list every member of the record");
  static std::size_t size(const R& record) {
    std::size_t total = 0;
    for_each_field(record, [&](const auto& field) { total += encoded_size(field); });
    return total;
  }
  static void write(Writer& writer, const R& record) {
    for_each_field(record, [&](const auto& field) { encode(writer, field); });
  }
  static R read(Reader& reader) {
    R record{};
    for_each_field(record,
                   [&](auto& field) { field = decode<std::remove_cvref_t<decltype(field)>>(reader); });
    return record;
  }
};

}  // namespace velaro::wire
