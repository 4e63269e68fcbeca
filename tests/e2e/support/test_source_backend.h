#pragma once

#include <gst/gst.h>

#include "services/calls/rtc_backend.h"

namespace velaro::app::testing {

// A test tone and a test pattern in place of the microphone and camera; the
// peer's sound goes nowhere.
class TestSourceBackend final : public calls::RtcBackend {
 public:
  QCoro::Task<bool> micPermission() override { co_return true; }
  void setSpeakerphoneOn(bool) override {}
  GstElement* makeAudioOutput() override { return gst_element_factory_make("fakesink", nullptr); }

 protected:
  GstElement* makeSource(const QString& kind) override {
    GstElement* source =
        gst_element_factory_make(kind == QLatin1String("audio") ? "audiotestsrc" : "videotestsrc", nullptr);
    g_object_set(source, "is-live", TRUE, nullptr);
    return source;
  }
};

}  // namespace velaro::app::testing
