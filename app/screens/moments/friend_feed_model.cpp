/*
 * Shows a friend's feed in two steps: a pair of summary rows on the friend's page, and a list of
 * either moments or notes in the pane. Both models hold no rows of their own; they read the
 * account's feed at each call and emit changed whenever the app state does. Navigation goes
 * through the home by key. Opening a note first downloads it, then hands it over through
 * services_.feedNote before the pane opens.
 */
#include "screens/moments/friend_feed_model.h"

#include <QPointer>
#include <QVariantMap>

#include "chat_format/time_labels.h"
#include "l10n/localisation.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "screens/moments/moment_rows.h"
#include "services/moments/feed_service.h"
#include "services/moments/friend_feed_view.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

// These keys go out in rows() and come back through open(), which matches them to choose the page.
const QString kFeedMomentsKey = QStringLiteral("friend-feed-moments");
const QString kFeedNotesKey = QStringLiteral("friend-feed-notes");

QString friendFeedUnknownName() { return t(QStringLiteral("未知用户")); }

}  // namespace

FriendFeedModel::FriendFeedModel(MomentPageServices services, AccountPtr account, FriendPtr contact,
                                 QObject* parent)
    : QObject(parent),
      services_(services),
      account_(std::move(account)),
      contact_(std::move(contact)),
      subscription_(services.state, [this] { emit changed(); }) {
  // After the page is shown, not while the home builds it.
  QMetaObject::invokeMethod(
      this,
      [this] {
        // Runs from the event loop after the constructor has returned. With this as the context
        // object, the queued call is dropped if the model is destroyed first.
        startDetached(services_.state.feeds().request(account_, contact_),
                      QStringLiteral("ask for friend feed"));
      },
      Qt::QueuedConnection);
}

QVariantList FriendFeedModel::rows() const {
  // A status replaces both counts: with one set, the two rows show the same text; without one, 12
  // moments and 3 notes read as "12 条" and "3 篇".
  const std::optional<QString> status = moments::friendFeedStatus(*account_, contact_->sid);
  const QString momentCount = QString::number(moments::visibleFeedMoments(*account_, contact_->sid).size());
  const QString noteCount = QString::number(moments::feedNotes(*account_, contact_->sid).size());
  return {
      QVariantMap{{QStringLiteral("key"), kFeedMomentsKey},
                  {QStringLiteral("title"), t(QStringLiteral("朋友圈"))},
                  {QStringLiteral("value"),
                   status ? *status : t(QStringLiteral("{p0} 条"), {{QStringLiteral("p0"), momentCount}})}},
      QVariantMap{{QStringLiteral("key"), kFeedNotesKey},
                  {QStringLiteral("title"), t(QStringLiteral("笔记"))},
                  {QStringLiteral("value"),
                   status ? *status : t(QStringLiteral("{p0} 篇"), {{QStringLiteral("p0"), noteCount}})}},
  };
}

// The two keys exclude each other, and an unknown key opens nothing.
void FriendFeedModel::open(const QString& key) {
  if (key == kFeedMomentsKey) services_.home.open({QStringLiteral("friend-moments"), contact_->sid});
  if (key == kFeedNotesKey) services_.home.open({QStringLiteral("friend-notes"), contact_->sid});
}

FriendFeedListModel::FriendFeedListModel(MomentPageServices services, AccountPtr account, FriendPtr contact,
                                         bool notes, QObject* parent)
    : QObject(parent),
      services_(services),
      account_(std::move(account)),
      contact_(std::move(contact)),
      notes_(notes),
      subscription_(services.state, [this] { emit changed(); }) {}

QString FriendFeedListModel::title() const {
  const QString name = contact_->displayName(friendFeedUnknownName());
  return notes_ ? t(QStringLiteral("{p0}的笔记"), {{QStringLiteral("p0"), name}})
                : t(QStringLiteral("{p0}的朋友圈"), {{QStringLiteral("p0"), name}});
}

QVariantList FriendFeedListModel::rows() const {
  // Read once, so that the times of all rows are worked out against the same moment.
  const models::Time now = models::timeFromMilliseconds(services_.clock.nowMs());
  QVariantList rows;
  if (!notes_) {
    for (const models::Moment& moment : moments::visibleFeedMoments(*account_, contact_->sid))
      rows.append(momentRow(*account_, moment, now));
    return rows;
  }
  for (const models::FeedNote& note : moments::feedNotes(*account_, contact_->sid)) {
    rows.append(
        QVariantMap{{QStringLiteral("id"), note.id},
                    {QStringLiteral("title"), note.title.isEmpty() ? t(QStringLiteral("笔记")) : note.title},
                    {QStringLiteral("time"), formatTime(note.at, now)}});
  }
  return rows;
}

QString FriendFeedListModel::emptyText() const {
  const std::optional<QString> status = moments::friendFeedStatus(*account_, contact_->sid);
  // The status comes first, because an empty list only means that the friend has nothing to show
  // once there is no status to report.
  if (status) return *status;
  return notes_ ? t(QStringLiteral("还没有公开的笔记")) : t(QStringLiteral("还没有可以看的朋友圈"));
}

void FriendFeedListModel::back() { services_.home.open({QStringLiteral("friend"), contact_->sid}); }

void FriendFeedListModel::openNote(const QString& id) {
  // The id is looked up in the feed as it is now, so a note that has since left it opens nothing.
  for (const models::FeedNote& note : moments::feedNotes(*account_, contact_->sid)) {
    if (note.id == id) startDetached(openingNote(note), QStringLiteral("open friend note"));
  }
}

// The note is taken by value, since the feed it came from may change while the download is
// suspended.
QCoro::Task<void> FriendFeedListModel::openingNote(models::FeedNote note) {
  // The task is detached and can outlast the page. After the download, alive has to be checked
  // before any member is touched.
  QPointer<FriendFeedListModel> alive(this);
  UiHost& ui = services_.ui;
  favorites::UnpackedNote opened;
  try {
    QCoro::Task<favorites::UnpackedNote> downloading = withProgress(ui, services_.state.feeds().openNote(note));
    opened = co_await std::move(downloading);
  } catch (...) {
    // A failure is reported only while the list still exists; either way the pane stays as it is.
    if (alive)
      showSnack(ui, t(QStringLiteral("打开失败：{p0}"), {{QStringLiteral("p0"), errorText(std::current_exception())}}));
    co_return;
  }
  // If the user has left the list meanwhile, the finished download is dropped and does not pull
  // the pane to the note.
  if (!alive) co_return;
  const QStringList key{QStringLiteral("feed-note"), contact_->sid, note.id};
  // Held before the pane is opened, under the very key that is opened, so the note is in place
  // when its page is asked for.
  services_.feedNote.hold(key, std::move(opened));
  services_.home.open(key);
}

}  // namespace velaro::app

#include "moc_friend_feed_model.cpp"
