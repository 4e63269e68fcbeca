/*
 * Keeps the contacts that can be called, the search text and the ticks for the page that places a
 * call. A state change runs refresh(), which reloads the contacts and prunes the ticks; the search
 * only narrows what rows() shows. start() hands the ticked contacts to startNewCall, which gets a
 * callback that asks the page to close. openNewCall is the way in, and checks the network first.
 */
#include "mobile/calls/new_call_page_model.h"

#include <QPointer>
#include <QVariantMap>

#include "call_screens/call_log.h"
#include "chat/avatar_map.h"
#include "chat/avatars.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"

namespace velaro::app {

NewCallPageModel::NewCallPageModel(AppState& state, UiHost& ui, CallPageLaunchers pages, AccountPtr account,
                                   bool video, QObject* parent)
    : QObject(parent),
      state_(state),
      ui_(ui),
      pages_(pages),
      account_(std::move(account)),
      video_(video),
      subscription_(state_, [this] { refresh(); }) {
  // Loads the contacts at once, so the page has its rows as soon as it is built.
  refresh();
}

QString NewCallPageModel::title() const {
  return video_ ? t(QStringLiteral("拨打视频")) : t(QStringLiteral("拨打语音"));
}

void NewCallPageModel::setSearch(const QString& search) {
  if (search_ == search) return;
  search_ = search;
  emit changed();
}

QVariantList NewCallPageModel::rows() const {
  QVariantList rows;
  const QString unknown = t(QStringLiteral("未知用户"));
  // Filtered anew on each read from the full list, so changing the search does not touch the
  // ticks.
  for (const FriendPtr& contact : newCallShown(contacts_, search_)) {
    rows.append(QVariantMap{{QStringLiteral("sid"), contact->sid},
                            {QStringLiteral("name"), contact->displayName(unknown)},
                            {QStringLiteral("avatar"), avatarMap(chat::friendAvatar(*contact))},
                            {QStringLiteral("checked"), selection_.contains(contact->sid)}});
  }
  return rows;
}

QString NewCallPageModel::selectAllLabel() const {
  // Judged on the same shown contacts that toggleAll() works on, so the label matches what a tap
  // does.
  const QList<FriendPtr> shown = newCallShown(contacts_, search_);
  if (shown.isEmpty()) return {};
  return selection_.allShownSelected(shown) ? t(QStringLiteral("取消全选")) : t(QStringLiteral("全选"));
}

QStringList NewCallPageModel::countPieces() {
  const QPair<QString, QString> parts = countTemplateParts(QStringLiteral("已选 {p0} 人"));
  return {parts.first, parts.second};
}

QString NewCallPageModel::startLabel() const {
  return video_ ? t(QStringLiteral("视频通话")) : t(QStringLiteral("语音通话"));
}

void NewCallPageModel::toggle(const QString& sid) {
  selection_.toggle(sid);
  // Pruned as in refresh(), so a sid that is no longer among the contacts does not stay ticked.
  selection_.keepTo(contacts_);
  emit changed();
}

void NewCallPageModel::toggleAll() {
  selection_.toggleAll(newCallShown(contacts_, search_));
  emit changed();
}

void NewCallPageModel::start() {
  // QML can call this at any time, so the condition is tested here too, not just on the button.
  if (!canStart()) return;
  // Chosen from the whole contact list, as count() does, so ticked contacts hidden by the search
  // are called too.
  startDetached(starting(selection_.chosen(contacts_)), QStringLiteral("new call"));
}

QCoro::Task<void> NewCallPageModel::starting(QList<FriendPtr> chosen) {
  // The page may be gone before the call opens, so the callback must not rely on this.
  QPointer<NewCallPageModel> self(this);
  // Named, not temporaries of the co_await: the compiler destroys those twice.
  std::function<void()> beforeOpen = [self] {
    if (self) emit self->closeRequested();
  };
  QCoro::Task<bool> opening =
      startNewCall(state_, ui_, pages_, account_, std::move(chosen), video_, std::move(beforeOpen));
  co_await std::move(opening);
}

void NewCallPageModel::refresh() {
  contacts_ = newCallContacts(state_, *account_);
  // The ticks are pruned before the signal, so that the count, the rows and canStart agree when
  // QML reads them again.
  selection_.keepTo(contacts_);
  emit changed();
}

QCoro::Task<void> openNewCall(AppState& state, UiHost& ui, QPointer<HomeModel> home, AccountPtr account,
                              bool video) {
  const bool online = co_await checkCallNetwork(state, ui, account);
  // The home is tested after the network check, since it may have been destroyed during the wait.
  if (!online || !home) co_return;
  home->open({QStringLiteral("new-call"), video ? QStringLiteral("video") : QStringLiteral("voice")});
}

}  // namespace velaro::app
