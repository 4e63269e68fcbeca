/*
 * Stands in for the host's method channels: a call is recorded first and then passed to a
 * replaceable function, whose result or exception reaches the awaiting caller.
 */
#pragma once

#include <qcoro/qcorotask.h>

#include <QVariantMap>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "host_channels/host_channels.h"

namespace velaro::testing {

struct ChannelCall {
  QString channel;
  QString method;
  QVariantMap arguments;
};

// Host channels that record every call and answer through one function,
// which may throw as a host without the channel does.
class RecordingChannels final : public app::HostChannels {
 public:
  app::HostChannel& channel(const QString& name) override {
    // A new name gets an empty slot that is filled at once; later requests return the same channel
    // object, so callers may keep the reference.
    auto& slot = channels_[name];
    if (!slot) slot = std::make_unique<Channel>(*this, name);
    return *slot;
  }

  std::function<QVariant(const ChannelCall&)> answer = [](const ChannelCall&) { return QVariant(); };
  std::vector<ChannelCall> calls;

 private:
  class Channel final : public app::HostChannel {
   public:
    Channel(RecordingChannels& owner, QString name) : owner_(owner), name_(std::move(name)) {}
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant argument) override {
      // An argument that cannot convert to a map is recorded as an empty map.
      owner_.calls.push_back({name_, method, argument.toMap()});
      co_return owner_.answer(owner_.calls.back());
    }

   private:
    RecordingChannels& owner_;
    QString name_;
  };
  std::map<QString, std::unique_ptr<Channel>> channels_;
};

}  // namespace velaro::testing
