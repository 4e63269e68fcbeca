/*
 * Ties a video frame's mapping to an object's lifetime. The frame is mapped after its caps parse,
 * and unmapped if mapping succeeded.
 */
#include "services/calls/mapped_picture.h"

namespace velaro::app::calls {

MappedPicture::MappedPicture(GstSample* sample) {
  gst_video_info_init(&info_);
  mapped_ = gst_video_info_from_caps(&info_, gst_sample_get_caps(sample)) &&
            gst_video_frame_map(&frame_, &info_, gst_sample_get_buffer(sample), GST_MAP_READ);
}

MappedPicture::~MappedPicture() {
  if (mapped_) gst_video_frame_unmap(&frame_);
}

}  // namespace velaro::app::calls
