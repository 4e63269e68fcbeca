#pragma once

#include <optional>

#include "chat_actions/viewer_actions.h"

namespace velaro::app::testing {

// A media viewer that only notes what it was asked to show.
class RecordingViewer final : public MediaViewerHost {
 public:
  QCoro::Task<void> showMediaViewer(MediaViewerRequest request) override {
    shown = std::move(request);
    ++opened;
    co_return;
  }
  QList<QString> shownIds() const {
    QList<QString> ids;
    if (shown) {
      for (const ViewerEntry& entry : shown->entries) ids.append(entry.message.id());
    }
    return ids;
  }

  std::optional<MediaViewerRequest> shown;
  int opened = 0;
};

}  // namespace velaro::app::testing
