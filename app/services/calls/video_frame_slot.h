#pragma once

#include <QMutex>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <memory>

typedef struct _GstElement GstElement;

// Where a call's pictures are shown: a Qt Multimedia video sink (a QML
// VideoOutput's videoSink) that the screens set and change at any time.
// Pictures come from GStreamer's streaming threads and reach the sink on
// the main thread as QVideoFrames; nothing passes through QML.
namespace velaro::app::calls {

class VideoFrameSlot {
 public:
  // None: pictures go nowhere. The sink may be destroyed while set.
  void show(QVideoSink* sink);
  // Any thread.
  void deliver(QVideoFrame frame);
  bool showing();

 private:
  QMutex mutex_;
  QPointer<QVideoSink> sink_;
};

// videoconvert ! RGBA ! appsink, handing every picture to the slot.
GstElement* makeVideoSlotSink(std::shared_ptr<VideoFrameSlot> slot);

}  // namespace velaro::app::calls
