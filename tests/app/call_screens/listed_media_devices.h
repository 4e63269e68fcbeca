#pragma once

#include <QStringList>

#include "services/calls/audio_routes.h"

// Devices the test lists, noting the outputs chosen; a test changes the
// list and reports the change.
namespace velaro::app::testing {

class ListedMediaDevices final : public calls::MediaDevices {
 public:
  // A copy: QCoro's co_return of a member moves out of it.
  QCoro::Task<QList<calls::MediaDeviceInfo>> enumerateDevices() override {
    co_return QList<calls::MediaDeviceInfo>(devices);
  }
  QCoro::Task<void> selectAudioOutput(QString deviceId) override {
    selected << deviceId;
    co_return;
  }
  void setDeviceChange(std::function<void()> callback) override { onChange = std::move(callback); }

  void list(QList<calls::MediaDeviceInfo> listed) {
    devices = std::move(listed);
    if (onChange) onChange();
  }

  QList<calls::MediaDeviceInfo> devices;
  QStringList selected;
  std::function<void()> onChange;
};

inline calls::MediaDeviceInfo audioOutput(const char* id, const char* label = "") {
  return {.kind = QStringLiteral("audiooutput"), .deviceId = QString::fromLatin1(id), .label = QString::fromUtf8(label)};
}

}  // namespace velaro::app::testing
