#pragma once

#include <QHash>
#include <QtGlobal>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <list>
#include <type_traits>
#include <utility>

namespace velaro::app::models {

namespace detail {
// Stamps are unique across all maps, so that a stamp names one set of keys
// even after a map was moved or replaced.
inline std::uint64_t nextKeysStamp() {
  static std::atomic<std::uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}
}  // namespace detail

// A map that keeps its entries in the order they were first inserted, which
// is the order the persisted JSON writes them in. Assigning to a present key
// keeps its place. Lookup, insertion and removal take constant time.
template <class K, class V>
class OrderedMap {
 public:
  using Entry = std::pair<const K, V>;
  using iterator = typename std::list<Entry>::iterator;
  using const_iterator = typename std::list<Entry>::const_iterator;

  OrderedMap() = default;
  OrderedMap(std::initializer_list<std::pair<K, V>> entries) requires std::is_copy_constructible_v<V> {
    for (const auto& [key, value] : entries) insertOrAssign(key, value);
  }
  OrderedMap(const OrderedMap& other) requires std::is_copy_constructible_v<V> {
    for (const auto& [key, value] : other) insertOrAssign(key, value);
  }
  OrderedMap& operator=(const OrderedMap& other) requires std::is_copy_constructible_v<V> {
    if (this != &other) {
      OrderedMap copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  // Moving a std::list keeps its nodes, so the index stays valid. The moved
  // from map is left empty, with the stamp of no keys.
  OrderedMap(OrderedMap&& other) noexcept
      : entries_(std::move(other.entries_)),
        index_(std::move(other.index_)),
        keysStamp_(std::exchange(other.keysStamp_, 0)) {
    other.forget();
  }
  OrderedMap& operator=(OrderedMap&& other) noexcept {
    if (this != &other) {
      entries_ = std::move(other.entries_);
      index_ = std::move(other.index_);
      keysStamp_ = std::exchange(other.keysStamp_, 0);
      other.forget();
    }
    return *this;
  }

  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  qsizetype size() const { return static_cast<qsizetype>(entries_.size()); }
  bool isEmpty() const { return entries_.empty(); }
  bool contains(const K& key) const { return index_.contains(key); }
  // Changes whenever a key is added or removed: two equal stamps mean the
  // same keys, which lets a count over them be kept until they change.
  std::uint64_t keysStamp() const { return keysStamp_; }

  // The value under the key, or null.
  V* find(const K& key) {
    auto found = index_.constFind(key);
    return found == index_.cend() ? nullptr : &found.value()->second;
  }
  const V* find(const K& key) const {
    auto found = index_.constFind(key);
    return found == index_.cend() ? nullptr : &found.value()->second;
  }

  // The value under the key; a missing key is appended with a default value.
  V& operator[](const K& key) {
    if (V* value = find(key)) return *value;
    return append(key, V{});
  }

  V& insertOrAssign(const K& key, V value) {
    if (V* present = find(key)) {
      *present = std::move(value);
      return *present;
    }
    return append(key, std::move(value));
  }

  bool remove(const K& key) {
    auto found = index_.constFind(key);
    if (found == index_.cend()) return false;
    entries_.erase(found.value());
    index_.erase(found);
    keysStamp_ = detail::nextKeysStamp();
    return true;
  }

  // Removes the oldest entry; nothing when empty.
  void removeFirst() {
    if (entries_.empty()) return;
    index_.remove(entries_.front().first);
    entries_.pop_front();
    keysStamp_ = detail::nextKeysStamp();
  }

  void clear() {
    entries_.clear();
    index_.clear();
    keysStamp_ = 0;
  }

  bool operator==(const OrderedMap& other) const { return entries_ == other.entries_; }

 private:
  V& append(const K& key, V value) {
    entries_.emplace_back(key, std::move(value));
    index_.insert(key, std::prev(entries_.end()));
    keysStamp_ = detail::nextKeysStamp();
    return entries_.back().second;
  }
  void forget() {
    entries_.clear();
    index_.clear();
  }

  std::list<Entry> entries_;
  QHash<K, iterator> index_;
  std::uint64_t keysStamp_ = 0;  // 0 for no keys
};

// A set that keeps its elements in the order they were first added.
template <class K>
class OrderedSet {
  struct Nothing {
    bool operator==(const Nothing&) const = default;
  };
  using Map = OrderedMap<K, Nothing>;

 public:
  class const_iterator {
   public:
    using iterator_category = std::bidirectional_iterator_tag;
    using value_type = K;
    using difference_type = std::ptrdiff_t;
    using pointer = const K*;
    using reference = const K&;

    const_iterator() = default;
    explicit const_iterator(typename Map::const_iterator at) : at_(at) {}
    const K& operator*() const { return at_->first; }
    const K* operator->() const { return &at_->first; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) { return const_iterator(at_++); }
    const_iterator& operator--() {
      --at_;
      return *this;
    }
    const_iterator operator--(int) { return const_iterator(at_--); }
    bool operator==(const const_iterator&) const = default;

   private:
    typename Map::const_iterator at_;
  };

  OrderedSet() = default;
  OrderedSet(std::initializer_list<K> elements) {
    for (const K& element : elements) insert(element);
  }

  const_iterator begin() const { return const_iterator(map_.begin()); }
  const_iterator end() const { return const_iterator(map_.end()); }
  qsizetype size() const { return map_.size(); }
  bool isEmpty() const { return map_.isEmpty(); }
  bool contains(const K& element) const { return map_.contains(element); }
  std::uint64_t keysStamp() const { return map_.keysStamp(); }

  // Adds the element at the end; a present element keeps its place.
  void insert(const K& element) {
    if (!map_.contains(element)) map_.insertOrAssign(element, Nothing{});
  }
  bool remove(const K& element) { return map_.remove(element); }
  void removeFirst() { map_.removeFirst(); }
  void clear() { map_.clear(); }

  bool operator==(const OrderedSet& other) const { return map_ == other.map_; }

 private:
  Map map_;
};

}  // namespace velaro::app::models
