#pragma once

#include <string.h>

#include <cmath>
#include <ranges>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "models/json_codec.h"
#include "models/json_writer.h"

// A record's JSON is described once, as a table of its keys in written order:
// each key names the field it holds, when the writer writes it and, where the
// type alone does not say, how its value is coded. The writer and the reader
// of the record are both made from that table, so they cannot drift apart:
//
//   constexpr auto cardKeys = std::tuple{
//       key<Required>("sid", &CardInfo::sid),
//       key<WhenNotEmpty>("u", &CardInfo::username), ...};
//
// Reading starts from a record that holds its initial values: a key that is
// absent or JSON null leaves the field as it is, unless the key is required.
namespace velaro::app::models {

// When a key is written. Every policy but Required reads an absent or null
// key as the field's initial value, so leaving a key out restores the same.
struct Required {
  static constexpr bool required = true;
  static bool write(const auto&, const auto&) { return true; }
};
struct Always {
  static constexpr bool required = false;
  static bool write(const auto&, const auto&) { return true; }
};
struct WhenNotEmpty {
  static constexpr bool required = false;
  static bool write(const auto&, const auto& value) { return !std::ranges::empty(value); }
};
struct WhenSet {
  static constexpr bool required = false;
  static bool write(const auto&, bool value) { return value; }
};
// A flag that is on unless the stored value turns it off.
struct WhenOff {
  static constexpr bool required = false;
  static bool write(const auto&, bool value) { return !value; }
};
// Not the type's zero value: a non-zero integer or duration, an enumeration
// other than its first value.
struct WhenNonZero {
  static constexpr bool required = false;
  template <class T>
  static bool write(const auto&, const T& value) {
    return value != T{};
  }
};
// Greater than 0; NaN is not.
struct WhenAboveZero {
  static constexpr bool required = false;
  static bool write(const auto&, const auto& value) { return value > 0; }
};
struct WhenPresent {
  static constexpr bool required = false;
  static bool write(const auto&, const auto& value) { return value.has_value(); }
};

// The value type of the field decides the codec.
struct DeducedCodec {};

template <class When, class CodecOverride, class Access>
struct Key {
  const char* name;
  Access access;  // a member pointer, or a callable that returns the field
  // Known with the table, so that writing the name is a copy.
  std::size_t length;
  bool plainName;  // ASCII with nothing to escape
};

namespace detail {

constexpr bool isPlainAscii(std::string_view name) {
  for (const char each : name) {
    const auto byte = static_cast<unsigned char>(each);
    if (byte < 0x20 || byte >= 0x80 || byte == '"' || byte == '\\') return false;
  }
  return true;
}

}  // namespace detail

template <class When = Always, class CodecOverride = DeducedCodec, class Access>
constexpr Key<When, CodecOverride, Access> key(const char* name, Access access) {
  const std::string_view text(name);
  return {name, access, text.size(), detail::isPlainAscii(text)};
}

// The access to a field of a nested record: `(record.*outer).*inner`.
template <class Outer, class Inner>
struct Nested {
  Outer outer;
  Inner inner;
  constexpr decltype(auto) operator()(auto& record) const { return ((record.*outer).*inner); }
};

template <class Outer, class Inner>
constexpr Nested<Outer, Inner> nested(Outer outer, Inner inner) {
  return {outer, inner};
}

namespace detail {

template <class R, class Access>
constexpr decltype(auto) fieldOf(R& record, const Access& access) {
  if constexpr (std::is_member_object_pointer_v<Access>) {
    return (record.*access);
  } else {
    return access(record);
  }
}

template <class R, class When, class CodecOverride, class Access>
using KeyCodec = std::conditional_t<
    std::is_same_v<CodecOverride, DeducedCodec>,
    Codec<std::remove_cvref_t<decltype(fieldOf(std::declval<const R&>(), std::declval<const Access&>()))>>,
    CodecOverride>;

template <class R, class When, class CodecOverride, class Access>
void writeKey(Json& out, const R& record, const Key<When, CodecOverride, Access>& key) {
  const auto& value = fieldOf(record, key.access);
  if (When::write(record, value)) out[key.name] = KeyCodec<R, When, CodecOverride, Access>::write(value);
}

template <class R, class When, class CodecOverride, class Access>
void readKey(const Json& in, R& record, const Key<When, CodecOverride, Access>& key) {
  const Json* value = presentValue(in, key.name);
  if (!value) {
    if constexpr (When::required) throw JsonError(JsonError::Kind::type, "required key missing", key.name);
    return;
  }
  try {
    KeyCodec<R, When, CodecOverride, Access>::read(*value, fieldOf(record, key.access));
  } catch (const JsonError& error) {
    throw error.inKey(key.name);
  }
}

template <class T>
struct TextMapOf : std::false_type {};
template <class V>
struct TextMapOf<OrderedMap<QString, V>> : std::true_type {};

template <class T>
struct ListOf : std::false_type {};
template <class T>
struct ListOf<QList<T>> : std::true_type {};
template <class T>
struct ListOf<std::vector<T>> : std::true_type {};
template <class T>
struct ListOf<OrderedSet<T>> : std::true_type {};

template <class T>
struct OptionalOf : std::false_type {};
template <class T>
struct OptionalOf<std::optional<T>> : std::true_type {};

// The text of a value as writeJson writes its codec's Json: the plain
// types, byte strings, maps from text, lists and records whose codec writes
// its own text straight from the field; the rest through their Json.
template <class C, class T>
void writeValueText(JsonTextWriter& out, const T& value) {
  constexpr bool deduced = std::is_same_v<C, Codec<T>>;
  if constexpr (std::is_same_v<C, Codec<QString>>) {
    out.text(QStringView(value));
  } else if constexpr (std::is_same_v<C, Codec<bool>>) {
    out.boolean(value);
  } else if constexpr (std::is_same_v<C, Codec<std::int64_t>>) {
    out.integer(value);
  } else if constexpr (std::is_same_v<C, Codec<Time>>) {
    out.integer(unixMilliseconds(value));
  } else if constexpr (std::is_same_v<C, Codec<QByteArray>>) {
    out.text(base64Url(value));
  } else if constexpr (std::is_same_v<C, Codec<SecretBytes>>) {
    // The seed's text lives only here; the writer's copy is the caller's to wipe.
    std::string encoded = base64Url(value.view());
    out.text(encoded);
    explicit_bzero(encoded.data(), encoded.size());
  } else if constexpr (deduced && OptionalOf<T>::value) {
    if (value) {
      writeValueText<Codec<typename T::value_type>>(out, *value);
    } else {
      out.value(Json());
    }
  } else if constexpr (deduced && TextMapOf<T>::value) {
    out.beginObject();
    for (const auto& [name, element] : value) {
      out.key(QStringView(name));
      writeValueText<Codec<std::remove_cvref_t<decltype(element)>>>(out, element);
    }
    out.endObject();
  } else if constexpr (deduced && ListOf<T>::value) {
    out.beginArray();
    bool first = true;
    for (const auto& element : value) {
      if (!std::exchange(first, false)) out.nextElement();
      writeValueText<Codec<std::remove_cvref_t<decltype(element)>>>(out, element);
    }
    out.endArray();
  } else if constexpr (requires { C::writeText(out, value); }) {
    C::writeText(out, value);
  } else {
    out.value(C::write(value));
  }
}

template <class R, class When, class CodecOverride, class Access>
void writeKeyText(JsonTextWriter& out, const R& record, const Key<When, CodecOverride, Access>& key) {
  const auto& value = fieldOf(record, key.access);
  if (!When::write(record, value)) return;
  if (key.plainName) {
    out.plainKey({key.name, key.length});
  } else {
    out.key(key.name);
  }
  writeValueText<KeyCodec<R, When, CodecOverride, Access>>(out, value);
}

}  // namespace detail

template <class R, class... Keys>
void writeKeys(Json& out, const R& record, const std::tuple<Keys...>& keys) {
  std::apply([&](const auto&... each) { (detail::writeKey(out, record, each), ...); }, keys);
}

template <class R, class... Keys>
void readKeys(const Json& in, R& record, const std::tuple<Keys...>& keys) {
  requireObject(in);
  std::apply([&](const auto&... each) { (detail::readKey(in, record, each), ...); }, keys);
}

template <class R, class Keys>
Json writeObject(const R& record, const Keys& keys) {
  Json out = Json::object();
  writeKeys(out, record, keys);
  return out;
}

// The text of writeJson(writeObject(record, keys)), without the Json: a
// table's keys are distinct, so each is written once, in table order.
template <class R, class... Keys>
void writeObjectText(JsonTextWriter& out, const R& record, const std::tuple<Keys...>& keys) {
  out.beginObject();
  std::apply([&](const auto&... each) { (detail::writeKeyText(out, record, each), ...); }, keys);
  out.endObject();
}

template <class R, class... Keys>
QByteArray writeObjectText(const R& record, const std::tuple<Keys...>& keys) {
  JsonTextWriter out;
  writeObjectText(out, record, keys);
  return out.finish();
}

template <class R, class Keys>
R readObject(const Json& in, const Keys& keys) {
  R record{};
  readKeys(in, record, keys);
  return record;
}

// One key on its own, outside any table.
template <class When = Always, class CodecOverride = DeducedCodec, class T>
void writeValue(Json& out, const char* name, const T& value) {
  writeKeys(out, value,
            std::tuple{key<When, CodecOverride>(
                name, [](auto& self) -> auto& { return self; })});
}
template <class When = Always, class CodecOverride = DeducedCodec, class T>
void readValue(const Json& in, const char* name, T& value) {
  readKeys(in, value,
           std::tuple{key<When, CodecOverride>(
               name, [](auto& self) -> auto& { return self; })});
}

}  // namespace velaro::app::models
