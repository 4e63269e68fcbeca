#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "bindings/secret_bytes.h"
#include "models/enum_texts.h"
#include "models/json_error.h"
#include "models/ordered_map.h"
#include "models/times.h"

// The conventions that every persisted record shares: JSON objects keep their
// key order, integers are told from reals, byte strings are base64url without
// padding, date-times are whole milliseconds, enumerations are stored by name.
namespace velaro::app::models {

using Json = nlohmann::ordered_json;

// The stored range of a date-time, in milliseconds either side of the epoch.
inline constexpr std::int64_t maxTimeMilliseconds = 8'640'000'000'000'000;

// Plain values. Each reader throws a JsonError for a value of another type.
const Json& requireObject(const Json& value);
const Json& requireArray(const Json& value);
QString textOf(const Json& value);
// A number without fraction or exponent that fits 64 bits signed.
std::int64_t integerOf(const Json& value);
bool boolOf(const Json& value);
// Any number; integers are widened.
double numberOf(const Json& value);
Json textToJson(const QString& text);

// Byte strings: written without "=" padding; the reader pads to a multiple of
// four and refuses text that does not decode.
std::string base64Url(QByteArrayView bytes);
QByteArray bytesFromBase64Url(const Json& value);

Json timeToJson(Time time);
Time timeFromJson(const Json& value);

// The value under a key of an object, or null when the key is absent or holds
// JSON null.
const Json* presentValue(const Json& object, const char* key);

// The enumeration value stored by name under a key; none when the key is
// absent, its value is not a text or names no value.
template <NamedEnum E>
std::optional<E> enumAt(const Json& object, const char* key) {
  const Json* value = presentValue(object, key);
  if (!value || !value->is_string()) return std::nullopt;
  return enumFromText<E>(std::string_view(value->get_ref<const std::string&>()));
}

// UTF-8 JSON text. Parsing gives none for bytes that are not valid UTF-8 JSON.
std::optional<Json> parseJson(QByteArrayView bytes);
QByteArray jsonBytes(const Json& value);

// The codec of one value type: write(value) gives its JSON, read(json, value)
// replaces the value. Specialised for each type that records hold; records
// that other records nest get theirs beside their reader and writer.
template <class T>
struct Codec;

template <>
struct Codec<QString> {
  static Json write(const QString& value) { return textToJson(value); }
  static void read(const Json& json, QString& value) { value = textOf(json); }
};

template <>
struct Codec<std::int64_t> {
  static Json write(std::int64_t value) { return value; }
  static void read(const Json& json, std::int64_t& value) { value = integerOf(json); }
};

template <>
struct Codec<bool> {
  static Json write(bool value) { return value; }
  static void read(const Json& json, bool& value) { value = boolOf(json); }
};

template <>
struct Codec<double> {
  static Json write(double value) { return value; }
  static void read(const Json& json, double& value) { value = numberOf(json); }
};

template <>
struct Codec<QByteArray> {
  static Json write(const QByteArray& value) { return base64Url(value); }
  static void read(const Json& json, QByteArray& value) { value = bytesFromBase64Url(json); }
};

template <>
struct Codec<SecretBytes> {
  static Json write(const SecretBytes& value) { return base64Url(value.view()); }
  static void read(const Json& json, SecretBytes& value);
};

template <>
struct Codec<Time> {
  static Json write(Time value) { return timeToJson(value); }
  static void read(const Json& json, Time& value) { value = timeFromJson(json); }
};

// A length of time, stored in whole seconds (fractions are dropped).
template <>
struct Codec<Duration> {
  static Json write(Duration value);
  static void read(const Json& json, Duration& value);
};

template <NamedEnum E>
struct Codec<E> {
  static Json write(E value) { return std::string(enumText(value)); }
  static void read(const Json& json, E& value) {
    const QString text = textOf(json);
    const auto found = enumFromText<E>(text);
    if (!found) throw JsonError(JsonError::Kind::format, "unknown value \"" + text.toStdString() + "\"");
    value = *found;
  }
};

// An optional value is JSON null when absent.
template <class T>
struct Codec<std::optional<T>> {
  static Json write(const std::optional<T>& value) { return value ? Codec<T>::write(*value) : Json(); }
  static void read(const Json& json, std::optional<T>& value) {
    if (json.is_null()) {
      value.reset();
      return;
    }
    T read{};
    Codec<T>::read(json, read);
    value = std::move(read);
  }
};

// Shared records (friends, threads) are written and read as their values.
template <class T>
struct Codec<std::shared_ptr<T>> {
  static Json write(const std::shared_ptr<T>& value) { return Codec<T>::write(*value); }
  static void read(const Json& json, std::shared_ptr<T>& value) {
    auto read = std::make_shared<T>();
    Codec<T>::read(json, *read);
    value = std::move(read);
  }
};

namespace detail {

// Every element through the element codec, each failure located by its index.
template <class List, class Add>
void readElements(const Json& json, Add add) {
  const Json& array = requireArray(json);
  for (std::size_t index = 0; index < array.size(); ++index) {
    typename List::value_type element{};
    try {
      Codec<typename List::value_type>::read(array[index], element);
    } catch (const JsonError& error) {
      throw error.inElement(index);
    }
    add(std::move(element));
  }
}

template <class List>
struct ListCodec {
  static Json write(const List& list) {
    Json array = Json::array();
    for (const auto& element : list) array.push_back(Codec<typename List::value_type>::write(element));
    return array;
  }
  static void read(const Json& json, List& list) {
    List read;
    readElements<List>(json, [&](auto&& element) { read.push_back(std::move(element)); });
    list = std::move(read);
  }
};

}  // namespace detail

template <class T>
struct Codec<QList<T>> : detail::ListCodec<QList<T>> {};
template <class T>
struct Codec<std::vector<T>> : detail::ListCodec<std::vector<T>> {};

// A set is a list; repeated elements collapse into the first.
template <class T>
struct Codec<OrderedSet<T>> {
  static Json write(const OrderedSet<T>& set) {
    Json array = Json::array();
    for (const T& element : set) array.push_back(Codec<T>::write(element));
    return array;
  }
  static void read(const Json& json, OrderedSet<T>& set) {
    OrderedSet<T> read;
    detail::readElements<QList<T>>(json, [&](T&& element) { read.insert(element); });
    set = std::move(read);
  }
};

// A map from text is an object, in the map's order.
template <class V>
struct Codec<OrderedMap<QString, V>> {
  static Json write(const OrderedMap<QString, V>& map) {
    Json object = Json::object();
    // The map's keys are distinct, so each goes on the end without the
    // ordered object's look-up, which is linear: a friend's hundreds of
    // one-time keys made every save quadratic.
    auto& members = object.get_ref<Json::object_t&>();
    members.reserve(static_cast<std::size_t>(map.size()));
    for (const auto& [key, value] : map) members.emplace_back(key.toStdString(), Codec<V>::write(value));
    return object;
  }
  static void read(const Json& json, OrderedMap<QString, V>& map) {
    OrderedMap<QString, V> read;
    for (const auto& [key, element] : requireObject(json).items()) {
      V value{};
      try {
        Codec<V>::read(element, value);
      } catch (const JsonError& error) {
        throw error.inKey(key);
      }
      read.insertOrAssign(QString::fromStdString(key), std::move(value));
    }
    map = std::move(read);
  }
};

// Values that are read leniently: a value of another type, or an unknown
// name, keeps the value the record already holds (its initial value). Written
// as usual.
template <class T>
struct Lenient {
  static Json write(const T& value) { return Codec<T>::write(value); }
  static void read(const Json& json, T& value) {
    if constexpr (std::is_same_v<T, bool>) {
      if (json.is_boolean()) value = json.get<bool>();
    } else if constexpr (std::is_same_v<T, QString>) {
      if (json.is_string()) value = textOf(json);
    } else {
      static_assert(NamedEnum<T>);
      if (!json.is_string()) return;
      if (auto found = enumFromText<T>(std::string_view(json.get_ref<const std::string&>()))) value = *found;
    }
  }
};
template <class E>
struct Lenient<std::optional<E>> {
  static Json write(const std::optional<E>& value) { return Codec<std::optional<E>>::write(value); }
  static void read(const Json& json, std::optional<E>& value) {
    if (!json.is_string()) return;
    if (auto found = enumFromText<E>(std::string_view(json.get_ref<const std::string&>()))) value = found;
  }
};

// A small record stored as a list of its fields, in the given order. Lists
// shorter than `requiredCount` are refused; later fields are read only when
// the list holds them.
template <std::size_t requiredCount, auto... members>
struct FieldList {
  template <class R>
  static Json write(const R& record) {
    Json list = Json::array();
    (list.push_back(Codec<std::remove_cvref_t<decltype(record.*members)>>::write(record.*members)), ...);
    return list;
  }
  template <class R>
  static void read(const Json& json, R& record) {
    const Json& list = requireArray(json);
    if (list.size() < requiredCount) {
      throw JsonError(JsonError::Kind::type,
                      "expected at least " + std::to_string(requiredCount) + " elements");
    }
    std::size_t index = 0;
    (readField(list, index++, record.*members), ...);
  }

 private:
  template <class T>
  static void readField(const Json& list, std::size_t index, T& field) {
    if (index >= list.size()) return;
    try {
      Codec<T>::read(list[index], field);
    } catch (const JsonError& error) {
      throw error.inElement(index);
    }
  }
};

// A list whose reader may drop an element: `Read` gives none for an element
// that is skipped, and throws for one that fails the whole list.
template <class T, Json (*Write)(const T&), std::optional<T> (*Read)(const Json&)>
struct ListSkipping {
  static Json write(const QList<T>& list) {
    Json array = Json::array();
    for (const T& element : list) array.push_back(Write(element));
    return array;
  }
  static void read(const Json& json, QList<T>& list) {
    const Json& array = requireArray(json);
    QList<T> read;
    for (std::size_t index = 0; index < array.size(); ++index) {
      try {
        if (auto element = Read(array[index])) read.append(std::move(*element));
      } catch (const JsonError& error) {
        throw error.inElement(index);
      }
    }
    list = std::move(read);
  }
};

// A record whose writer and reader are plain functions, for nesting.
template <class T, Json (*Write)(const T&), T (*Read)(const Json&)>
struct FunctionCodec {
  static Json write(const T& value) { return Write(value); }
  static void read(const Json& json, T& value) { value = Read(json); }
};

}  // namespace velaro::app::models
