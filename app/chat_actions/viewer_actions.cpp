/*
 * Connects a media viewer to the conversation behind it: opens it on the right item, toggles a
 * favourite and asks how to delete. The viewer works through callbacks and openers passed in the
 * request. The toggle judges its success by asking for the favourite state before and after, since
 * the callbacks return no result.
 */
#include "chat_actions/viewer_actions.h"

#include <algorithm>

#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/errors.h"

namespace velaro::app {
namespace {

// A refusal's message is already for the user; other failures get a frame.
QString favoriteFailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const StateError& refusal) {
    return refusal.message();
  } catch (...) {
    return t(QStringLiteral("操作失败：{p0}"), {{QStringLiteral("p0"), errorText(failure)}});
  }
}

}  // namespace

QCoro::Task<void> showMediaViewer(MediaViewerHost* viewer, AppState& state, AccountPtr account,
                                  QList<ViewerEntry> entries, QString messageId, ViewerActions actions) {
  if (!viewer || entries.isEmpty()) co_return;
  const auto found = std::ranges::find_if(
      entries, [&](const ViewerEntry& entry) { return entry.message.id() == messageId; });
  // The position is worked out before entries is moved into the request below. An unknown id falls
  // back to 0.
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

QCoro::Task<FavoriteToggle> toggleViewerFavorite(ViewerActions actions, models::Message message) {
  // An absent callback and one that cannot tell both give nullopt, which counts as not favourited
  // before the action.
  const auto askFavorited = [&actions, &message]() -> std::optional<bool> {
    return actions.isFavorited ? actions.isFavorited(message) : std::nullopt;
  };
  const bool before = askFavorited().value_or(false);
  std::exception_ptr failure;
  try {
    if (before && actions.unfavorite) {
      co_await actions.unfavorite(message);
    } else if (actions.favorite) {
      co_await actions.favorite(message);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) co_return FavoriteToggle{.snack = favoriteFailureText(failure)};
  // Asked again because finishing without an exception does not prove a change. From false to true
  // the star pops; false both times gives the failure text; an unknown state shows nothing.
  const std::optional<bool> after = askFavorited();
  if (!after) co_return FavoriteToggle{};
  if (*after) co_return FavoriteToggle{.snack = t(QStringLiteral("已收藏")), .popped = !before};
  co_return FavoriteToggle{.snack = before ? t(QStringLiteral("已取消收藏")) : t(QStringLiteral("收藏失败，请稍后重试"))};
}

QCoro::Task<std::optional<QString>> chooseMediaDelete(UiHost& ui, QPointF at, bool canRecall) {
  QList<MenuEntry> choices;
  // Runs parallel to choices, so the chosen index finds its id: index 0 is "recall" when that is
  // offered, otherwise "delete". Append to both lists together.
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
