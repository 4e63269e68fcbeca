#pragma once

#include <QString>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace velaro::app::models {

// Enumerations stored by a text of their own. Specialised beside each
// enumeration with its values in declaration order:
//   static constexpr std::array values{std::pair{E::a, "a"}, ...};
template <class E>
struct EnumTexts;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  EnumTexts<E>::values;
};

template <NamedEnum E>
std::string_view enumText(E value) {
  for (const auto& [candidate, text] : EnumTexts<E>::values) {
    if (candidate == value) return text;
  }
  return {};
}

// The first value whose text equals the given one, searching in declaration order.
template <NamedEnum E>
std::optional<E> enumFromText(std::string_view text) {
  for (const auto& [candidate, name] : EnumTexts<E>::values) {
    if (name == text) return candidate;
  }
  return std::nullopt;
}

template <NamedEnum E>
std::optional<E> enumFromText(const QString& text) {
  return enumFromText<E>(std::string_view(text.toStdString()));
}

}  // namespace velaro::app::models
