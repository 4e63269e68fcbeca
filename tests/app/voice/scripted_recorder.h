#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <stdexcept>

#include "runtime/virtual_clock.h"
#include "voice/voice_recorder.h"

namespace velaro::app::voice {

// Writes a little audio into the path on start, as a platform recorder does.
class ScriptedRecorder final : public VoiceRecorder {
 public:
  QCoro::Task<bool> hasPermission() override { co_return permitted; }
  QCoro::Task<void> start(QString path) override {
    if (failStart) throw std::runtime_error("no device");
    // The microphone takes this long to give its first sound.
    if (clock) clock->advance(openingMs);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(audio);
    started.append(path);
    co_return;
  }
  QCoro::Task<std::optional<QString>> stop() override { co_return writtenElsewhere; }
  QCoro::Task<void> cancel() override {
    ++cancels;
    if (failCancel) throw std::runtime_error("busy");
    co_return;
  }
  void dispose() override {}

  bool permitted = true;
  bool failStart = false;
  bool failCancel = false;
  int cancels = 0;
  QByteArray audio = QByteArray("AUDIO-BYTES");
  std::optional<QString> writtenElsewhere;
  VirtualClock* clock = nullptr;
  qint64 openingMs = 0;
  QStringList started;
};

}  // namespace velaro::app::voice
