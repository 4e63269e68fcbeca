#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QVariant>
#include <map>
#include <stdexcept>

namespace velaro::app {

// The host program's method channels: named in-process handlers that serve
// the few native facilities the app asks of the window's owner (screen-capture
// protection, sounds, ringing, speech-to-text). Arguments and answers are the
// standard method codec's values.
class HostChannel {
 public:
  virtual ~HostChannel() = default;
  // Invokes a method of the channel and gives the host's answer. Fails with
  // MissingChannelImplementation or HostPlatformError.
  virtual QCoro::Task<QVariant> invokeMethod(QString method, QVariant argument) = 0;
};

class HostChannels {
 public:
  virtual ~HostChannels() = default;
  virtual HostChannel& channel(const QString& name) = 0;
};

// The channel "sorvani/secure": "setSecure" with one flag sets or clears the
// main window's capture protection.
inline const QString kSecureChannelName = QStringLiteral("sorvani/secure");
inline const QString kSetSecureMethod = QStringLiteral("setSecure");

// The host has no handler for the channel or the method.
class MissingChannelImplementation : public std::runtime_error {
 public:
  MissingChannelImplementation(const QString& channel, const QString& method)
      : std::runtime_error(("no implementation of " + method + " on the channel " + channel).toStdString()) {}
};

// The host's handler reported a failure of the platform.
class HostPlatformError : public std::runtime_error {
 public:
  explicit HostPlatformError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// Stands in until the host program exists: no channel has a handler, so every
// call fails with MissingChannelImplementation, as with a host that lacks it.
class NoHostChannels final : public HostChannels {
 public:
  HostChannel& channel(const QString& name) override;

 private:
  class AbsentChannel final : public HostChannel {
   public:
    explicit AbsentChannel(QString name) : name_(std::move(name)) {}
    QCoro::Task<QVariant> invokeMethod(QString method, QVariant argument) override;

   private:
    QString name_;
  };
  std::map<QString, AbsentChannel> channels_;
};

}  // namespace velaro::app
