#pragma once

#include <gst/gst.h>
#include <gst/video/video.h>

#include <QtGlobal>

// A decoded sample's picture, mapped for reading while this lives; a sample
// without video caps or whose buffer does not map is not valid.
namespace velaro::app::calls {

class MappedPicture {
 public:
  explicit MappedPicture(GstSample* sample);
  ~MappedPicture();
  MappedPicture(const MappedPicture&) = delete;
  MappedPicture& operator=(const MappedPicture&) = delete;

  bool valid() const { return mapped_; }
  int width() const { return GST_VIDEO_INFO_WIDTH(&info_); }
  int height() const { return GST_VIDEO_INFO_HEIGHT(&info_); }
  // The first plane's line.
  const uchar* line(int y) const {
    return static_cast<const uchar*>(GST_VIDEO_FRAME_PLANE_DATA(&frame_, 0)) +
           static_cast<std::ptrdiff_t>(y) * GST_VIDEO_FRAME_PLANE_STRIDE(&frame_, 0);
  }

 private:
  GstVideoInfo info_;
  GstVideoFrame frame_;
  bool mapped_ = false;
};

}  // namespace velaro::app::calls
