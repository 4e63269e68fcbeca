#pragma once

#include <QString>
#include <utility>
#include <vector>
#include <memory>

#include "host_channels/host_channels.h"

namespace velaro::host {

// The host's channels by name, handed to the app module. A name without a
// channel answers every call with MissingChannelImplementation, as the app
// expects of a host that lacks it (for example "sorvani/camera").
class ChannelSet final : public app::HostChannels {
 public:
  void add(const QString& name, std::unique_ptr<app::HostChannel> channel);
  // Releases every channel, in the reverse order of adding.
  void clear();
  app::HostChannel& channel(const QString& name) override;

 private:
  std::vector<std::pair<QString, std::unique_ptr<app::HostChannel>>> channels_;
  app::NoHostChannels absent_;
};

}  // namespace velaro::host
