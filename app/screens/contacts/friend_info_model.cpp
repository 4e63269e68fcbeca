/*
 * Feeds a friend's page: the getters work out texts and button lists from the friend at each read,
 * and a key sent back by the page is turned into the matching action. Since no shown value is
 * cached, one signal sent at each state change is enough to make the page read them again. Edits
 * go through the friend actions or the avatar editor and not through fields of this model.
 */
#include "screens/contacts/friend_info_model.h"

#include "chat/avatar_map.h"
#include "chat/avatars.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"

namespace velaro::app {
namespace {

QVariantMap entry(const char* key, const char* label, const char* icon) {
  // The label is translated, but the key must stay fixed, as run() compares it literally.
  return {{QStringLiteral("key"), QString::fromLatin1(key)},
          {QStringLiteral("label"), t(QString::fromUtf8(label))},
          {QStringLiteral("icon"), QString::fromUtf8(icon)}};
}

}  // namespace

// Members are initialised in the header's order, so account_ copies the pointer before actions_
// moves it away.
FriendInfoModel::FriendInfoModel(FriendInfoServices services, AccountPtr account, FriendPtr contact,
                                 FriendInfoPlace place, QObject* parent)
    : QObject(parent),
      avatars_(services.avatars),
      home_(&services.home),
      onClose_(std::move(place.onClose)),
      account_(account),
      actions_(services.actions, std::move(account), std::move(contact), place.fromChat),
      subscription_(services.actions.state, [this] { emit changed(); }) {
  // The default keeps its own copy of the guarded home pointer, so it does nothing once the home
  // is destroyed.
  actions_.leaveAfterGone = place.leave ? std::move(place.leave) : std::function<void()>([home = home_] {
    if (home) home->close();
  });
  actions_.backToChat = [this] { close(); };
}

QString FriendInfoModel::title() { return t(QStringLiteral("联系人信息")); }

QString FriendInfoModel::name() const { return contact().displayName(t(QStringLiteral("未知用户"))); }

QString FriendInfoModel::usernameLine() const {
  const QString& username = contact().username;
  // The comparison is case-sensitive: the name "Ann" with the user name "ann" still gives "ID:
  // ann".
  if (username.isEmpty() || username == name()) return {};
  return QStringLiteral("ID: ") + username;
}

QVariantMap FriendInfoModel::avatar() const { return avatarMap(chat::friendAvatar(contact())); }

QVariantList FriendInfoModel::actions() const {
  QVariantList buttons{entry("chat", "发消息", "💬")};
  if (actions_.callsOffered()) {
    buttons.append(entry("voice", "语音通话", "📞"));
    buttons.append(entry("video", "视频通话", "🎥"));
  }
  return buttons;
}

QString FriendInfoModel::noteValue() const {
  // The placeholder is for display only; the note's editor starts from the stored text, which
  // stays empty.
  return contact().note.isEmpty() ? t(QStringLiteral("未设置")) : contact().note;
}

bool FriendInfoModel::muted() const { return contact().muted; }

QVariantList FriendInfoModel::dangerRows() {
  return {entry("report", "举报", "⚠"), entry("block", "加入黑名单", "⛔"), entry("remove", "删除联系人", "🗑")};
}

// The tasks run detached, so this returns while their dialogs may still be open. An unknown key
// does nothing.
void FriendInfoModel::run(const QString& key) {
  if (key == u"chat") {
    actions_.openChat();
  } else if (key == u"voice" || key == u"video") {
    // The comparison doubles as the argument: "video" passes true, "voice" false.
    actions_.callFriend(key == u"video");
  } else if (key == u"note") {
    startDetached(actions_.editNote(), QStringLiteral("friend note"));
  } else if (key == u"report") {
    startDetached(actions_.reportFriend(), QStringLiteral("report friend"));
  } else if (key == u"block") {
    startDetached(actions_.blockFriend(), QStringLiteral("block friend"));
  } else if (key == u"remove") {
    startDetached(actions_.removeFriend(), QStringLiteral("delete friend"));
  } else if (key == u"avatar") {
    avatars_.editAvatar(account_, actions_.contact());
  }
}

void FriendInfoModel::setMuted(bool muted) { actions_.setMuted(muted); }

void FriendInfoModel::close() {
  // Calling an empty std::function would throw, hence the test. The chat button also ends here
  // when the page was opened from a chat.
  if (onClose_) onClose_();
}

}  // namespace velaro::app

#include "moc_friend_info_model.cpp"
