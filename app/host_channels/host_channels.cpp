/*
 * Keeps one channel object per requested name, each of which fails when invoked.
 */
#include "host_channels/host_channels.h"

namespace velaro::app {

HostChannel& NoHostChannels::channel(const QString& name) { return channels_.try_emplace(name, name).first->second; }

QCoro::Task<QVariant> NoHostChannels::AbsentChannel::invokeMethod(QString method, QVariant /*argument*/) {
  throw MissingChannelImplementation(name_, method);
  // Never reached, but the co_return makes this body a coroutine, so the exception is kept in the
  // task and surfaces when it is awaited.
  co_return QVariant();
}

}  // namespace velaro::app
