#pragma once

#include <QString>

#include "qr_reading/qr_camera_scanner.h"

namespace velaro::app::testing {

// A camera that may be allowed or not, opens or not, and holds codes up.
class ScriptedQrScanner final : public QrCameraScanner {
 public:
  QCoro::Task<bool> authorized() override {
    ++asked;
    co_return allowed;
  }
  QCoro::Task<bool> start() override {
    ++starts;
    running = opens;
    co_return opens;
  }
  void stop() override { running = false; }
  void showPreview(QVideoSink*) override {}
  void show(const QString& code) { emit detected(code); }
  void breakOff() {
    running = false;
    emit failed();
  }

  bool allowed = true;
  bool opens = true;
  bool running = false;
  int asked = 0;
  int starts = 0;
};

}  // namespace velaro::app::testing
