/*
 * Runs the friend-request page: refresh() builds the items of the account, keeps those of the
 * chosen direction and hands them to the row model. The page's actions name a row by its key, and
 * itemOf() resolves that against the account's present state before anything happens. Received
 * requests then go to a dialog, to the state or to the menu coroutine, while a sent one answers
 * with a notice.
 */
#include "screens/requests/requests_page_model.h"

#include <QPointer>
#include <QVariantMap>

#include "l10n/language_follower.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

// What a menu entry does, kept apart from its position, which differs between phone and desktop.
enum class MoreEntry { report, block };

}  // namespace

RequestsPageModel::RequestsPageModel(RequestPageServices services, AccountPtr account, bool phone, QObject* parent)
    : QObject(parent),
      state_(services.state),
      ui_(services.ui),
      clock_(services.clock),
      dialogs_(services.dialogs),
      reports_(services.reports),
      account_(std::move(account)),
      phone_(phone),
      subscription_(services.state, [this] { refresh(); }) {
  followLanguage(this, &RequestsPageModel::textsChanged);
  // Set before the first refresh(), so the first rows already follow it. This is decided once: a
  // request arriving later does not switch the filter back.
  if (phone_) sentShown_ = account_->requests.isEmpty();
  refresh();
}

QString RequestsPageModel::title() const {
  return phone_ ? t(QStringLiteral("联系人请求")) : t(QStringLiteral("新的联系人请求"));
}

QVariantList RequestsPageModel::filters() {
  return {QVariantMap{{QStringLiteral("value"), false}, {QStringLiteral("label"), t(QStringLiteral("待核准"))}},
          QVariantMap{{QStringLiteral("value"), true}, {QStringLiteral("label"), t(QStringLiteral("已送出"))}}};
}

QString RequestsPageModel::emptyText() const {
  return phone_ ? t(QStringLiteral("暂无新的联系人请求")) : t(QStringLiteral("暂无请求"));
}

QString RequestsPageModel::declineLabel() { return t(QStringLiteral("拒绝")); }

QString RequestsPageModel::acceptLabel() { return t(QStringLiteral("接受")); }

QString RequestsPageModel::moreLabel() { return t(QStringLiteral("更多")); }

void RequestsPageModel::refresh() {
  QList<RequestItem> shown;
  const RequestKind kind = sentShown_ ? RequestKind::sent : RequestKind::received;
  // The list is a temporary that lives as long as the loop, so its items can be moved out.
  for (RequestItem& item : requestItems(*account_, now())) {
    if (item.kind() == kind) shown.append(std::move(item));
  }
  rows_.setItems(shown, now());
  emit changed();
}

// Rebuilds the items and does not search the rows, which hold texts without the request itself. A
// key whose request has meanwhile been answered or withdrawn gives nothing, and the callers then
// do nothing.
std::optional<RequestItem> RequestsPageModel::itemOf(const QString& key) const {
  for (RequestItem& item : requestItems(*account_, now())) {
    // The explicit move avoids a copy, as a reference is not moved from implicitly here.
    if (item.key() == key) return std::move(item);
  }
  return std::nullopt;
}

void RequestsPageModel::showSent(bool sent) {
  // Choosing the filter already in force causes no rebuild and no signal.
  if (sent == sentShown_) return;
  sentShown_ = sent;
  refresh();
}

void RequestsPageModel::open(const QString& key) {
  const std::optional<RequestItem> item = itemOf(key);
  if (!item) return;
  // Holding a request is what marks an item as received.
  if (item->request) {
    startDetached(dialogs_.showRequest(account_, *item->request, this, &reports_),
                  QStringLiteral("answer a friend request"));
  } else {
    showSnack(ui_, sentRequestNotice(*item));
  }
}

void RequestsPageModel::accept(const QString& key) {
  const std::optional<RequestItem> item = itemOf(key);
  // Sent items have nothing to accept; decline() and more() turn them away in the same way.
  if (!item || !item->request) return;
  startDetached(dialogs_.accept(account_, *item->request, this), QStringLiteral("accept a friend request"));
}

void RequestsPageModel::decline(const QString& key) {
  const std::optional<RequestItem> item = itemOf(key);
  if (item && item->request) state_.declineRequest(account_, *item->request);
}

void RequestsPageModel::more(const QString& key, qreal x, qreal y) {
  std::optional<RequestItem> item = itemOf(key);
  if (!item || !item->request) return;
  startDetached(runMore(std::move(*item), QPointF(x, y)), QStringLiteral("the menu of a friend request"));
}

// The item is taken by value, so it lives in the coroutine's frame while the menu is open, even if
// its row goes.
QCoro::Task<void> RequestsPageModel::runMore(RequestItem item, QPointF at) {
  QPointer<RequestsPageModel> self(this);
  const MenuEntry report{.label = t(QStringLiteral("举报")), .icon = QStringLiteral("⚠"), .destructive = true};
  QList<MenuEntry> entries;
  // Runs parallel to the entries: the index the menu returns is looked up here, so both lists must
  // keep the same order. Index 0 means block on the phone and report elsewhere.
  QList<MoreEntry> meanings;
  if (phone_) {
    entries = {{.label = t(QStringLiteral("加入黑名单")), .icon = QStringLiteral("🚫")}, report};
    meanings = {MoreEntry::block, MoreEntry::report};
  } else {
    entries = {report,
               {.label = t(QStringLiteral("拒绝并加入黑名单")), .icon = QStringLiteral("🚫"), .destructive = true}};
    meanings = {MoreEntry::report, MoreEntry::block};
  }
  QCoro::Task<std::optional<int>> asking = ui_.menu(at, std::move(entries));
  const std::optional<int> chosen = co_await std::move(asking);
  // The page may have gone while the menu was open, and a dismissed menu gives no index; both end
  // here before a member is touched.
  if (!self || !chosen || *chosen < 0 || *chosen >= meanings.size()) co_return;
  if (meanings[*chosen] == MoreEntry::report) {
    // The reporter blocks them too when asked to; the row then goes.
    QCoro::Task<bool> reporting = reports_.reportUser(this, account_, item.name, item.sid, QString());
    // Nothing of the page is used after this wait, so it needs no further check of self.
    co_await std::move(reporting);
  } else {
    state_.block(account_, item.sid, item.name);
    showSnack(ui_, t(QStringLiteral("已拒绝并加入黑名单")));
  }
}

}  // namespace velaro::app

#include "moc_requests_page_model.cpp"
