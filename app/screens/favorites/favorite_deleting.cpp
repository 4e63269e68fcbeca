/*
 * Deletes a favorite once the user has confirmed it, then closes the pane if that favorite was in
 * it.
 */
#include "screens/favorites/favorite_deleting.h"

#include <QPointer>

#include "l10n/localisation.h"
#include "ui/feedback.h"

namespace velaro::app {

QStringList favoritePaneKey(const QString& favoriteId) { return {QStringLiteral("fav"), favoriteId}; }

ConfirmRequest favoriteDeleteQuestion() {
  return {.title = t(QStringLiteral("删除这条收藏？")),
          .content = t(QStringLiteral("删除后不能恢复")),
          .confirmLabel = t(QStringLiteral("删除")),
          .destructive = true,
          .icon = QStringLiteral("delete")};
}

QCoro::Task<void> deleteFavorite(favorites::FavoriteContext context, HomeModel& home, AccountPtr account,
                                 models::FavItem item) {
  QPointer<HomeModel> pane(&home);
  ConfirmRequest question = favoriteDeleteQuestion();
  const std::optional<bool> confirmed = co_await showConfirmDialog(context.ui, std::move(question));
  // An unanswered question differs from true and stops here like a no. The screen and the home
  // model are tested as well, since either may have gone while the question was open.
  if (confirmed != true || !context.shown() || !pane) co_return;
  const QStringList shownKey = pane->paneKeyParts();
  // Built before item is moved into remove(), after which its id can't be relied on.
  const QStringList key = favoritePaneKey(item.id);
  QCoro::Task<void> removing = context.state.favorites().remove(std::move(account), std::move(item));
  co_await std::move(removing);
  if (pane && shownKey == key) pane->close();
}

}  // namespace velaro::app
