/*
 * Lists microphones, speakers and cameras as Qt reports them at the time of the call, with nothing
 * cached, and passes on changes of the audio outputs to one callback.
 */
#include "services/calls/qt_media_devices.h"

#include <QAudioDevice>
#include <QCameraDevice>
#include <stdexcept>

namespace velaro::app::calls {
namespace {

MediaDeviceInfo deviceInfo(const char* kind, const QByteArray& id, const QString& label) {
  return {.kind = QString::fromLatin1(kind), .deviceId = QString::fromUtf8(id), .label = label};
}

}  // namespace

QCoro::Task<QList<MediaDeviceInfo>> QtMediaDevices::enumerateDevices() {
  QList<MediaDeviceInfo> listed;
  for (const QAudioDevice& device : QMediaDevices::audioInputs()) {
    listed.append(deviceInfo("audioinput", device.id(), device.description()));
  }
  for (const QAudioDevice& device : QMediaDevices::audioOutputs()) {
    listed.append(deviceInfo("audiooutput", device.id(), device.description()));
  }
  for (const QCameraDevice& device : QMediaDevices::videoInputs()) {
    listed.append(deviceInfo("videoinput", device.id(), device.description()));
  }
  co_return listed;
}

QCoro::Task<void> QtMediaDevices::selectAudioOutput(QString deviceId) {
  // The call's audio plays on the system's default output.
  throw std::runtime_error("the audio output " + deviceId.toStdString() + " cannot be chosen here");
  // Not reached, but it makes this function a coroutine, so the exception arrives when the caller
  // awaits the task instead of at the call itself.
  co_return;
}

void QtMediaDevices::setDeviceChange(std::function<void()> callback) {
  // The earlier connection goes first, so a new callback replaces the old one; an empty callback
  // just stops the reports.
  QObject::disconnect(change_);
  if (callback) change_ = QObject::connect(&devices_, &QMediaDevices::audioOutputsChanged, std::move(callback));
}

}  // namespace velaro::app::calls
