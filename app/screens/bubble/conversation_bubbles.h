#pragma once

#include <QObject>
#include <functional>
#include <memory>

#include "screens/bubble/message_bubble_model.h"
#include "state/app_state.h"

namespace velaro::app {

// The state's attachments of the account, one picture cache for the list
// that holds it.
std::shared_ptr<MediaAccess> mediaAccessOf(AppState& state, const AccountPtr& account);

// The bubbles of one 1:1 conversation (or one of its notice threads), built
// from the state: what each message shows, its quote, its reaction chips and
// what its menu offers. Another kind of thread (a group) brings its own look
// for what depends on its people; the media, voice and card parts stay common.
class ConversationBubbles {
 public:
  // Whether the user keeps the messages among the favourites; empty: the
  // account's favorites of this chat say.
  using FavoriteTest = std::function<bool(const QList<models::Message>&)>;

  ConversationBubbles(AppState& state, AccountPtr account, ConversationPtr conversation, QString noticeId,
                      Clock& clock, MessageMenuHost* menus, FavoriteTest isFavorited = {});
  // Fills in, for the stored message, what the thread's people decide: sender,
  // names, quote, reactions, favourite mark, menu and the taps it handles. It
  // gets the input with the common parts set.
  using ThreadLook = std::function<void(const models::Message& stored, BubbleInput& input)>;
  ConversationBubbles(AppState& state, AccountPtr account, ThreadLook look, Clock& clock, MessageMenuHost* menus);

  // Where voice clips play; without it they show as files.
  void setVoice(voice::VoicePlayback* playback, voice::VoicePlayback::Load loadClip);
  // The questions and snacks of opening attachments, and where a file the
  // system cannot open is saved. Without them risky files stay closed and
  // nothing is offered for saving.
  // A PDF or text file the system cannot open shows in the in-app viewers
  // when given.
  void setFileDialogs(UiHost* ui, media::SaveTargetPicker pickSaveTarget, media::InAppFileViewers* viewers = nullptr);
  const MediaAccess& mediaAccess() const { return *media_; }
  // Whether a tap on a contact card opens it; off until a viewer is there.
  void setCardTaps(bool on) { cardTaps_ = on; }

  // album: the row's messages when it shows an album (message is its
  // first); its menu is then the album's.
  BubbleInput input(const models::Message& message, const QList<models::Message>& album = {}) const;
  // A new bubble, or the same one shown again with the message as it is now.
  std::unique_ptr<MessageBubbleModel> make(const models::Message& message, QObject* parent = nullptr) const;
  void refresh(MessageBubbleModel& bubble, const models::Message& message) const;

 private:
  std::optional<ReplyQuote> quoteOf(const models::Message& message) const;
  MenuFacts factsFor(const models::Message& message, bool favorited) const;

  AppState& state_;
  AccountPtr account_;
  ConversationPtr conversation_;
  QString noticeId_;
  Clock& clock_;
  MessageMenuHost* menus_;
  FavoriteTest isFavorited_;
  ThreadLook look_;
  voice::VoicePlayback* playback_ = nullptr;
  voice::VoicePlayback::Load loadClip_;
  std::shared_ptr<MediaAccess> media_;
  bool cardTaps_ = false;
};

}  // namespace velaro::app
