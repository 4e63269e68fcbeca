/*
 * Turns the account's favorites into picker rows and hands back the ones the user ticked and
 * confirmed. pickFavorites goes to the replacement picker when one is set, otherwise to the
 * dialog. The dialog waits twice, for the ticking and for the question, so the account's list is
 * read again at the end. Leaving either step gives no value.
 */
#include <algorithm>

#include "favorites/favorite_texts.h"
#include "l10n/localisation.h"
#include "screens/composer/window_chat_sheets.h"
#include "screens/pickers/window_pickers.h"
#include "ui/feedback.h"

// The chats' favourites picker: the account's favorites, the most recently
// updated first, up to 20 of them, sent after one more question.
namespace velaro::app {
namespace {

constexpr int kMostFavoritesPicked = 20;

// The id seeds the face and later identifies the ticked row; a picture is set only when the
// favorite has one.
PickItem favoritePickItem(const models::FavItem& item) {
  const QString summary = favorites::favSummary(item);
  chat::AvatarFace face{.seed = item.id, .label = summary};
  if (QByteArray picture = favorites::favPicture(item); !picture.isEmpty()) face.picture = std::move(picture);
  return {.id = item.id, .label = summary, .avatar = std::move(face), .note = std::nullopt};
}

}  // namespace

QCoro::Task<std::optional<QList<models::FavItem>>> WindowChatSheets::pickFavorites(AccountPtr account) {
  if (favoritePick_) co_return co_await favoritePick_(std::move(account));
  co_return co_await pickFavoritesInDialog(std::move(account));
}

QCoro::Task<std::optional<QList<models::FavItem>>> WindowChatSheets::pickFavoritesInDialog(AccountPtr account) {
  QList<models::FavItem> listed = account->favorites;
  // The sort is stable, so favorites with equal times keep the account's order; it works on a copy
  // and leaves the account's own list as it is.
  std::ranges::stable_sort(listed, std::greater{}, &models::FavItem::updatedAt);
  QList<PickItem> items;
  for (const models::FavItem& item : listed) items.append(favoritePickItem(item));
  PickerRequest request{.action = t(QStringLiteral("发送")),
                        .items = std::move(items),
                        .title = t(QStringLiteral("选择收藏")),
                        .empty = t(QStringLiteral("还没有收藏")),
                        .min = 1,
                        .max = kMostFavoritesPicked};
  const std::optional<QStringList> picked = co_await showPicker(ui_, std::move(request));
  if (!picked || picked->isEmpty()) co_return std::nullopt;
  const QString title = picked->size() == 1
                            ? t(QStringLiteral("发送这条收藏？"))
                            : t(QStringLiteral("发送 {p0} 条收藏？"), {{QStringLiteral("p0"), QString::number(picked->size())}});
  ConfirmRequest question{.title = title,
                          .content = t(QStringLiteral("发送到当前聊天")),
                          .confirmLabel = t(QStringLiteral("发送"))};
  const std::optional<bool> confirmed = co_await showConfirmDialog(ui_, std::move(question));
  // Both a dismissed question (no value) and a refusal (false) end here.
  if (confirmed != true) co_return std::nullopt;
  // In the list's order, whatever the order of ticking; one deleted meanwhile is left out.
  QList<models::FavItem> chosen;
  for (const models::FavItem& item : account->favorites) {
    if (picked->contains(item.id)) chosen.append(item);
  }
  // The account's list is not in time order, so the choice is sorted again: C (time 10) ticked
  // before A (time 30) still gives A, C.
  std::ranges::stable_sort(chosen, std::greater{}, &models::FavItem::updatedAt);
  co_return chosen;
}

}  // namespace velaro::app
