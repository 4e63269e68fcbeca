#pragma once

#include <gst/gst.h>

#include <QImage>
#include <QPainter>

#include "screens/cards/qr_matrix.h"
#include "services/calls/rtc_backend.h"

namespace velaro::app::testing {

// A camera that shows one picture file for ever: filesrc ! pngdec !
// imagefreeze. Without a file it is a camera whose device is not there.
class PictureCamera final : public calls::RtcBackend {
 public:
  explicit PictureCamera(QString path = {}) : path_(std::move(path)) {}
  QCoro::Task<bool> micPermission() override { co_return false; }
  void setSpeakerphoneOn(bool) override {}
  GstElement* makeAudioOutput() override { return nullptr; }

 protected:
  GstElement* makeSource(const QString&) override {
    if (path_.isEmpty()) {
      GstElement* absent = calls::makeRtcElement("v4l2src");
      g_object_set(absent, "device", "/dev/no-such-camera", nullptr);
      return absent;
    }
    GstElement* bin = gst_bin_new(nullptr);
    GstElement* file = calls::makeRtcElement("filesrc");
    g_object_set(file, "location", path_.toUtf8().constData(), nullptr);
    GstElement* decoder = calls::makeRtcElement("pngdec");
    GstElement* freeze = calls::makeRtcElement("imagefreeze");
    g_object_set(freeze, "is-live", TRUE, nullptr);
    gst_bin_add_many(GST_BIN(bin), file, decoder, freeze, nullptr);
    gst_element_link_many(file, decoder, freeze, nullptr);
    GstPad* out = gst_element_get_static_pad(freeze, "src");
    gst_element_add_pad(bin, gst_ghost_pad_new("src", out));
    gst_object_unref(out);
    return bin;
  }

 private:
  QString path_;
};

// A code on a desk, as the camera sees it: smaller than the picture, off
// centre, grey around it. Saved as a PNG at the path; false when not saved.
inline bool saveCodeOnDesk(const QString& text, const QString& path) {
  QImage desk(800, 600, QImage::Format_RGB32);
  desk.fill(QColor(0x9a, 0x90, 0x84));
  QPainter painter(&desk);
  paintQr(painter, QRectF(330, 150, 360, 360), QrMatrix::encode(text));
  painter.end();
  return desk.save(path, "PNG");
}

}  // namespace velaro::app::testing
