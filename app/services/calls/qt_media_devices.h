#pragma once

#include <QMediaDevices>

#include "services/calls/audio_routes.h"

// The machine's audio and video devices as Qt Multimedia lists them. A
// desktop's outputs carry their own ids, never the phone route ids, so the
// router lists no routes over it and choosing an output is refused.
namespace velaro::app::calls {

class QtMediaDevices final : public MediaDevices {
 public:
  QCoro::Task<QList<MediaDeviceInfo>> enumerateDevices() override;
  QCoro::Task<void> selectAudioOutput(QString deviceId) override;
  void setDeviceChange(std::function<void()> callback) override;

 private:
  QMediaDevices devices_;
  QMetaObject::Connection change_;
};

}  // namespace velaro::app::calls
