/*
 * Keeps channels in a vector searched by name, so adding a known name replaces its channel.
 */
#include "channels/channel_set.h"

namespace velaro::host {

void ChannelSet::add(const QString& name, std::unique_ptr<app::HostChannel> channel) {
  for (auto& [existing, held] : channels_) {
    if (existing == name) {
      // Destroys the former channel here and keeps its slot, so the release order does not change.
      held = std::move(channel);
      return;
    }
  }
  channels_.emplace_back(name, std::move(channel));
}

void ChannelSet::clear() {
  while (!channels_.empty()) channels_.pop_back();
}

app::HostChannel& ChannelSet::channel(const QString& name) {
  for (auto& [existing, held] : channels_) {
    if (existing == name) return *held;
  }
  return absent_.channel(name);
}

}  // namespace velaro::host
