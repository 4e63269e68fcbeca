#pragma once

#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

// A record lists its fields once, in wire order, as member pointers:
//   static constexpr auto fields() { return std::tuple{&R::a, &R::b}; }
// Codecs, argument unpacking and the secret checks are all made from it.
namespace velaro::wire {

template <class T>
concept Record = requires {
  T::fields();
};

// The value of a function whose success carries nothing.
struct Unit {
  bool operator==(const Unit&) const = default;
  static constexpr auto fields() { return std::tuple{}; }
};

// How many members an aggregate has: the most initialisers that a brace
// initialisation takes, each a probe that converts to any member type. A
// record's fields() is checked against it, so that a member added and left
// out of the list (and so never sent) does not compile.
namespace detail {

struct AnyMember {
  template <class T>
  operator T() const;
};

template <class T, std::size_t... I>
constexpr bool initialises_from(std::index_sequence<I...>) {
  return requires { T{(void(I), AnyMember{})...}; };
}

}  // namespace detail

template <class T, std::size_t N = 0>
constexpr std::size_t member_count() {
  if constexpr (detail::initialises_from<T>(std::make_index_sequence<N + 1>{})) {
    return member_count<T, N + 1>();
  } else {
    return N;
  }
}

template <class R>
inline constexpr bool lists_every_member = std::tuple_size_v<decltype(R::fields())> == member_count<R>();

template <class M>
struct MemberType;
template <class C, class T>
struct MemberType<T C::*> {
  using type = T;
};

// Calls f with every field of a record, in wire order.
template <class R, class F>
requires Record<std::remove_const_t<R>>
constexpr void for_each_field(R& record, F&& f) {
  std::apply([&](auto... member) { (f(record.*member), ...); }, std::remove_const_t<R>::fields());
}

// Whether a value of type T holds a value of type Target anywhere inside
// (records, lists, optionals, pairs).
template <class T, class Target>
struct Carries : std::is_same<T, Target> {};
template <class T, class Target>
inline constexpr bool carries = Carries<T, Target>::value;

template <class T, class A, class Target>
struct Carries<std::vector<T, A>, Target>
    : std::bool_constant<std::is_same_v<std::vector<T, A>, Target> || carries<T, Target>> {};
template <class T, class Target>
struct Carries<std::optional<T>, Target> : Carries<T, Target> {};
template <class A, class B, class Target>
struct Carries<std::pair<A, B>, Target> : std::bool_constant<carries<A, Target> || carries<B, Target>> {};
template <Record R, class Target>
struct Carries<R, Target> {
  static constexpr bool value =
      std::is_same_v<R, Target> ||
      std::apply(
          [](auto... member) {
            return (carries<typename MemberType<decltype(member)>::type, Target> || ...);
          },
          R::fields());
};

}  // namespace velaro::wire
