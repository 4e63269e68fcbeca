#include "chat_actions/viewer_actions.h"

#include <algorithm>

#include "l10n/localisation.h"

namespace velaro::app {

QCoro::Task<void> showMediaViewer(MediaViewerHost* viewer, AppState& state, AccountPtr account,
                                  QList<ViewerEntry> entries, QString messageId, ViewerActions actions) {
  if (!viewer || entries.isEmpty()) co_return;
  const auto found = std::ranges::find_if(
      entries, [&](const ViewerEntry& entry) { return entry.message.id() == messageId; });
  const int initial = found == entries.end() ? 0 : static_cast<int>(found - entries.begin());
  MediaViewerRequest request{
      .entries = std::move(entries),
      .initial = initial,
      .actions = std::move(actions),
      .open = [&state, account](MediaInfo media) { return state.openMedia(account, std::move(media)); },
      .openFile = [&state,
                   account](MediaInfo media) { return state.openMediaFile(account, std::move(media)); },
  };
  co_await viewer->showMediaViewer(std::move(request));
}

QCoro::Task<std::optional<QString>> chooseMediaDelete(UiHost& ui, QPointF at, bool canRecall) {
  QList<MenuEntry> choices;
  QStringList ids;
  if (canRecall) {
    choices.append({.label = t(QStringLiteral("撤回")), .icon = QStringLiteral("undo")});
    ids.append(QStringLiteral("recall"));
  }
  choices.append(
      {.label = t(QStringLiteral("删除（仅本机）")), .icon = QStringLiteral("delete"), .destructive = true});
  ids.append(QStringLiteral("delete"));
  const std::optional<int> chosen = co_await ui.menu(at, std::move(choices));
  if (!chosen || *chosen < 0 || *chosen >= ids.size()) co_return std::nullopt;
  co_return ids[*chosen];
}

}  // namespace velaro::app
