#pragma once

#include <QList>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QStringList>

#include "models/message.h"

namespace velaro::app {

// One entry of a message menu. The label is already localised.
struct MessageAction {
  QString id;
  QString icon;
  QString label;
  bool destructive = false;
  bool operator==(const MessageAction&) const = default;
};

// What a message menu offers: its entries in display order, the quick
// reactions above them (none when the message takes no reactions) and the
// reactions the user already gave.
struct MessageOptions {
  QList<MessageAction> actions;
  QStringList reactions;
  QSet<QString> mine;
  // The held bubble in window coordinates, for a menu placed beside it;
  // empty when only the point is known.
  QRectF anchor;

  bool has(const QString& id) const;
  QStringList ids() const;
};

// The quick reactions, in the order every menu shows them.
QStringList quickReactions();

// A reaction of ASCII letters and spaces ("OK", "GOT IT") is drawn as a word
// picture, any other as emoji text; a letter of another script ("É", "好")
// has no word picture.
bool isTextReaction(const QString& reaction);

// The prefix of a chosen reaction's key: "react:👍".
inline constexpr char16_t kReactPrefix[] = u"react:";
QString reactKey(const QString& reaction);

// What the menu needs to know of the message's chat; the pane fills it in.
struct MenuFacts {
  enum class Chat { single, notice, group };
  Chat chat = Chat::single;
  models::Time now{};
  bool pinned = false;
  bool favorited = false;  // for an album: all of its messages
  bool downloads = true;   // media offer a download
  bool translating = false;
  bool transcribing = false;
  QSet<QString> mine;  // my reactions on the message (an album's first)
  // In groups only.
  bool admin = false;
  bool groupUsable = true;
  bool senderBlocked = false;
  bool unlocked = false;  // a PIN message opened on this device
};

// An image that can become a sticker.
bool canAddSticker(const models::Message& message);

// The entries a message's menu offers in its chat, in display order.
MessageOptions messageOptions(const models::Message& message, const MenuFacts& facts);
// The menu of an album (at least one message; the first stands for it).
MessageOptions albumOptions(const QList<models::Message>& messages, const MenuFacts& facts);

}  // namespace velaro::app
