/*
 * Turns records into protocol-buffer bytes and back, choosing the form of each member at compile
 * time from its type. Encoding makes two passes: encoded_size adds up field_size, then
 * write_record fills a buffer of that size through write_field, so those two must agree on every
 * type and on which values are left out. Decoding loops over the keys in merge_record, passes
 * known fields to read_field and skips the others. Embedded records go through the same functions
 * again, with a depth that counts down, and a DecodeError at any level makes decode return
 * nothing.
 */
#pragma once

// Proto3 records described by their fields. A record is a struct with a static
// `fields()` that lists its fields in ascending number:
//
//   struct Pin {
//     std::string target_id;
//     bool pinned = false;
//     static constexpr auto fields() {
//       return std::tuple{protobuf::field(1, &Pin::target_id), protobuf::field(2, &Pin::pinned)};
//     }
//   };
//
// Member types map onto the wire like this: uint32/uint64/int64/bool are
// varints, double is 64-bit and float 32-bit little-endian, std::string is
// UTF-8 checked and Bytes unchecked, std::optional<Record> is an embedded
// record with presence, std::vector<std::string> and std::vector<Record> are
// repeated fields. Defaults are not written; a present record always is.

#include <cstring>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "base/bytes.h"
#include "encoding/utf8.h"
#include "protobuf/wire_format.h"
#include "protobuf/wire_reader.h"
#include "protobuf/wire_writer.h"
#include "wire/record.h"

namespace velaro::protobuf {

template <class Record, class Member>
struct Field {
  std::uint32_t number;
  Member Record::*member;
};

// Deduces both types from the member pointer, so a fields() list needs only the number and the
// member.
template <class Record, class Member>
constexpr Field<Record, Member> field(std::uint32_t number, Member Record::*member) {
  return {number, member};
}

template <class T>
concept Record = requires { T::fields(); };

namespace detail {

// True only when the inner type is a record: std::optional<std::string> stays false, as
// std::string has no fields(), and is then refused by wire_type_of.
template <class T>
struct is_optional_record : std::false_type {};
template <Record R>
struct is_optional_record<std::optional<R>> : std::true_type {};

template <class T>
struct is_repeated_record : std::false_type {};
template <Record R>
struct is_repeated_record<std::vector<R>> : std::true_type {};

// Other integer types are left out on purpose of the list: a member of type std::int32_t fails to
// compile in wire_type_of.
template <class T>
constexpr bool is_varint = std::is_same_v<T, std::uint32_t> || std::is_same_v<T, std::uint64_t> ||
                           std::is_same_v<T, std::int64_t> || std::is_same_v<T, bool>;

template <class T>
constexpr bool is_length_delimited = std::is_same_v<T, std::string> || std::is_same_v<T, Bytes>;

template <class T>
constexpr WireType wire_type_of() {
  if constexpr (is_varint<T>) {
    return WireType::Varint;
  } else if constexpr (std::is_same_v<T, double>) {
    return WireType::Fixed64;
  } else if constexpr (std::is_same_v<T, float>) {
    return WireType::Fixed32;
  } else {
    // Depends on T, so it fires only for a member type that reaches this branch. A vector of
    // numbers, for example, stops the build here.
    static_assert(is_length_delimited<T> || is_optional_record<T>::value || is_repeated_record<T>::value ||
                      std::is_same_v<T, std::vector<std::string>>,
                  "member type has no protocol-buffer form");
    return WireType::LengthDelimited;
  }
}

template <class T>
std::uint64_t varint_value(T value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? 1 : 0;
  } else {
    // A negative int64 is sign-preserving in two's complement and not zigzag coded: -1 becomes
    // 2^64 - 1 and takes ten bytes.
    return static_cast<std::uint64_t>(value);
  }
}

// Copies the bit pattern instead of converting the number, and widens a float's 32 bits to 64 so
// that one fixed() call serves both sizes.
template <class F>
std::uint64_t float_bits(F value) {
  if constexpr (std::is_same_v<F, double>) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  } else {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  }
}

inline ByteView bytes_of(const std::string& text) { return as_bytes(text); }
inline ByteView bytes_of(const Bytes& bytes) { return bytes; }

template <class Fn, class Tuple>
void for_each_field(const Tuple& fields, Fn&& fn) {
  // The comma fold runs in the order of the tuple, so fields are written in the order fields()
  // lists them.
  std::apply([&](const auto&... each) { (fn(each), ...); }, fields);
}

// The record's fields, checked to list every member.
template <Record R>
constexpr auto fields_of() {
  // A member missing from fields() would otherwise be lost on encoding without any sign.
  static_assert(wire::lists_every_member<R>, "fields() must list every member of the record");
  return R::fields();
}

}  // namespace detail

// Declared ahead because the helpers below call encoded_size and write_record for embedded
// records, and those two call the helpers in turn.
template <Record R>
std::size_t encoded_size(const R& record);

template <Record R>
void write_record(WireWriter& out, const R& record);

namespace detail {

// Must return exactly the bytes write_field writes. The string "abc" in field 1 takes one byte of
// key, one of length and three of text, so 5; from field 16 on, the key alone takes two bytes.
template <class T>
std::size_t field_size(std::uint32_t number, const T& value) {
  const std::size_t key = varint_size(field_key(number, wire_type_of<T>()));
  if constexpr (is_varint<T>) {
    return varint_value(value) == 0 ? 0 : key + varint_size(varint_value(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    return value == 0 ? 0 : key + sizeof(T);
  } else if constexpr (is_length_delimited<T>) {
    return value.empty() ? 0 : key + varint_size(value.size()) + value.size();
  } else if constexpr (is_optional_record<T>::value) {
    // Only absence costs nothing: a present record with all defaults still takes its key and a
    // zero length, which is how presence survives the round trip.
    if (!value) return 0;
    const std::size_t inner = encoded_size(*value);
    return key + varint_size(inner) + inner;
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    std::size_t total = 0;
    // Empty items are counted too, since leaving them out would change the number of items the
    // reader gets.
    for (const auto& item : value) total += key + varint_size(item.size()) + item.size();
    return total;
  } else {
    std::size_t total = 0;
    for (const auto& item : value) {
      const std::size_t inner = encoded_size(item);
      total += key + varint_size(inner) + inner;
    }
    return total;
  }
}

template <class T>
void write_field(WireWriter& out, std::uint32_t number, const T& value) {
  constexpr WireType type = wire_type_of<T>();
  if constexpr (is_varint<T>) {
    if (varint_value(value) == 0) return;
    out.key(number, type);
    out.varint(varint_value(value));
  } else if constexpr (std::is_floating_point_v<T>) {
    if (value == 0) return;  // also leaves out negative zero; NaN is written
    out.key(number, type);
    out.fixed(float_bits(value), sizeof(T));
  } else if constexpr (is_length_delimited<T>) {
    if (value.empty()) return;
    out.key(number, type);
    out.varint(value.size());
    out.raw(bytes_of(value));
  } else if constexpr (is_optional_record<T>::value) {
    if (!value) return;
    out.key(number, type);
    // The length goes before the body, so an embedded record is measured again here at each level
    // before it is written.
    out.varint(encoded_size(*value));
    write_record(out, *value);
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    for (const auto& item : value) {
      out.key(number, type);
      out.varint(item.size());
      out.raw(as_bytes(item));
    }
  } else {
    for (const auto& item : value) {
      out.key(number, type);
      out.varint(encoded_size(item));
      write_record(out, item);
    }
  }
}

// Declared ahead for the cycle merge_record, read_field, merge_embedded and back.
template <Record R>
void merge_record(WireReader& in, R& record, int depth);

inline std::string checked_text(ByteView bytes) {
  std::string text(as_text(bytes));
  if (!is_valid_utf8(text)) throw DecodeError("string is not valid UTF-8");
  return text;
}

template <Record R>
void merge_embedded(ByteView bytes, R& record, int depth) {
  // Bounds the recursion that input can cause. Starting at depth 2, two levels of embedding are
  // read with depths 1 and 0, and a third one throws.
  if (depth <= 0) throw DecodeError("nested too deeply");
  WireReader inner(bytes);
  merge_record(inner, record, depth - 1);
}

template <class T>
void read_field(WireReader& in, WireType type, T& value, int depth) {
  if (type != wire_type_of<T>()) throw DecodeError("wire type does not match the field");
  if constexpr (std::is_same_v<T, bool>) {
    value = in.varint() != 0;
  } else if constexpr (is_varint<T>) {
    // For a uint32 member only the low 32 bits are kept, so a varint of 2^32 + 5 reads as 5.
    value = static_cast<T>(in.varint());
  } else if constexpr (std::is_same_v<T, double>) {
    const std::uint64_t bits = in.fixed(8);
    std::memcpy(&value, &bits, sizeof value);
  } else if constexpr (std::is_same_v<T, float>) {
    const auto bits = static_cast<std::uint32_t>(in.fixed(4));
    std::memcpy(&value, &bits, sizeof value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    // A singular field that occurs again replaces the earlier value.
    value = checked_text(in.length_delimited());
  } else if constexpr (std::is_same_v<T, Bytes>) {
    value = to_bytes(in.length_delimited());
  } else if constexpr (is_optional_record<T>::value) {
    const ByteView bytes = in.length_delimited();
    // An embedded record that occurs again is merged into the first one, so it is created only
    // when still absent.
    if (!value) value.emplace();
    merge_embedded(bytes, *value, depth);
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    value.push_back(checked_text(in.length_delimited()));
  } else {
    const ByteView bytes = in.length_delimited();
    // Each occurrence appends a new item, which is then filled in place.
    merge_embedded(bytes, value.emplace_back(), depth);
  }
}

template <Record R>
void merge_record(WireReader& in, R& record, int depth) {
  while (!in.at_end()) {
    const FieldKey key = in.key();
    bool known = false;
    for_each_field(fields_of<R>(), [&](const auto& f) {
      // Fields may arrive in any order, so each key is compared with the whole list. The flag
      // keeps a second entry with the same number from reading the input again.
      if (!known && f.number == key.number) {
        known = true;
        read_field(in, key.type, record.*(f.member), depth);
      }
    });
    // Unknown fields are passed over and not kept, so a record from a writer with more fields
    // still decodes but loses them when encoded again.
    if (!known) in.skip(key, depth);
  }
}

}  // namespace detail

template <Record R>
std::size_t encoded_size(const R& record) {
  std::size_t total = 0;
  detail::for_each_field(detail::fields_of<R>(),
                         [&](const auto& f) { total += detail::field_size(f.number, record.*(f.member)); });
  return total;
}

template <Record R>
void write_record(WireWriter& out, const R& record) {
  detail::for_each_field(detail::fields_of<R>(),
                         [&](const auto& f) { detail::write_field(out, f.number, record.*(f.member)); });
}

// The record's encoding, written into one buffer of exactly its size.
template <Record R>
Bytes encode(const R& record) {
  // The writer gets only a pointer and no size, so this allocation rests on field_size matching
  // write_field.
  Bytes out(encoded_size(record));
  WireWriter writer(out.data());
  write_record(writer, record);
  return out;
}

// Decodes one whole byte string into a fresh record; nothing when any part of
// it is malformed.
template <Record R>
std::optional<R> decode(ByteView bytes) {
  R record{};
  try {
    WireReader in(bytes);
    detail::merge_record(in, record, kDecodeDepth);
  } catch (const DecodeError&) {
    // The partly filled record is dropped. Other exceptions, such as a failed allocation, pass
    // through to the caller.
    return std::nullopt;
  }
  return record;
}

}  // namespace velaro::protobuf
