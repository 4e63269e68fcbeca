/*
 * Counts open connections in total and per address, and hands out slots that each hold one place.
 * A place is taken in admit and given back by the slot's destructor; moving a slot empties its
 * count pointer, so the place is returned once.
 */
#include "limits/connection_slot.h"

namespace velaro::relay {

void ConnectionCount::add(const std::string& address) {
  std::lock_guard lock(mutex_);
  ++total_;
  ++per_address_[address];
}

// Must pair with an earlier add for the same address, since total_ is unsigned and would wrap
// below zero.
void ConnectionCount::remove(const std::string& address) {
  std::lock_guard lock(mutex_);
  --total_;
  auto entry = per_address_.find(address);
  // Dropping entries at zero keeps the map limited to addresses with open connections.
  if (entry != per_address_.end() && --entry->second == 0) per_address_.erase(entry);
}

bool ConnectionCount::admits(const std::string& address, std::size_t total_cap, std::size_t per_address_cap) {
  std::lock_guard lock(mutex_);
  if (total_ >= total_cap) return false;
  const auto entry = per_address_.find(address);
  return entry == per_address_.end() || entry->second < per_address_cap;
}

std::size_t ConnectionCount::total() {
  std::lock_guard lock(mutex_);
  return total_;
}

std::optional<ConnectionSlot> ConnectionSlot::admit(std::shared_ptr<ConnectionCount> count,
                                                    const std::string& address, std::size_t total_cap,
                                                    std::size_t per_address_cap) {
  // Accepting runs on one strand, so no other admission slips in between.
  if (!count->admits(address, total_cap, per_address_cap)) return std::nullopt;
  count->add(address);
  return ConnectionSlot(std::move(count), address);
}

}  // namespace velaro::relay
