#include "chat_actions/viewer_actions.h"

#include <algorithm>

namespace velaro::app {

QCoro::Task<void> showMediaViewer(MediaViewerHost* viewer, AppState& state, AccountPtr account,
                                  QList<ViewerEntry> entries, QString messageId, ViewerActions actions) {
  if (!viewer || entries.isEmpty()) co_return;
  const auto found =
      std::ranges::find_if(entries, [&](const ViewerEntry& entry) { return entry.message.id() == messageId; });
  const int initial = found == entries.end() ? 0 : static_cast<int>(found - entries.begin());
  MediaViewerRequest request{
      .entries = std::move(entries),
      .initial = initial,
      .actions = std::move(actions),
      .open = [&state, account](MediaInfo media) { return state.openMedia(account, std::move(media)); },
      .openFile = [&state, account](MediaInfo media) { return state.openMediaFile(account, std::move(media)); },
  };
  co_await viewer->showMediaViewer(std::move(request));
}

}  // namespace velaro::app
