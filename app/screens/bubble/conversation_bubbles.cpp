/*
 * Turns messages into the input that bubble models are built from, either for a conversation or
 * with a look the caller supplies. make() and refresh() both go through input(), which reads the
 * account, clock and app state anew, so a bubble learns of changes by being refreshed. Attachments
 * are reached through media_, which is handed to each bubble. The constructor that takes a look
 * sets no conversation, so such an object relies on look_ to finish the input.
 */
#include "screens/bubble/conversation_bubbles.h"

#include <QGuiApplication>
#include <algorithm>

#include "invites/contact_card.h"
#include "l10n/localisation.h"
#include "models/friends.h"
#include "ui/gui_application.h"

namespace velaro::app {
namespace {

// A sent text still on its way: waiting for the relay, or refused and
// offered again by a tap on the line.
void markPendingText(const std::optional<UnsentText>& kept, BubbleInput& input) {
  if (!kept) return;
  if (kept->refusal.isEmpty()) {
    input.footer = QStringLiteral("🕓 ") + t(QStringLiteral("等待发送"));
    return;
  }
  input.footer = QStringLiteral("❗ ") + kept->refusal + QStringLiteral(" · ") + t(QStringLiteral("重试"));
  input.footerAlert = true;
}

}  // namespace

std::shared_ptr<MediaAccess> mediaAccessOf(AppState& state, const AccountPtr& account) {
  auto access = std::make_shared<MediaAccess>();
  // The functions hold state by reference, so the AppState must outlive every copy of this access;
  // the account is held by its own pointer.
  access->open = [&state, account](MediaInfo media) { return state.openMedia(account, std::move(media)); };
  access->openFile = [&state, account](MediaInfo media) {
    return state.openMediaFile(account, std::move(media));
  };
  access->autoOpen = [&state, account](MediaInfo media) {
    return state.autoOpenMedia(account, std::move(media));
  };
  access->videoThumbs = &state.videoThumbs();
  access->files = &state.fileOpener();
  // Read once, when the access is made; without a GUI application the ratio stays 1.
  if (const QGuiApplication* gui = guiApplication()) access->pixelRatio = gui->devicePixelRatio();
  return access;
}

ConversationBubbles::ConversationBubbles(AppState& state, AccountPtr account, ConversationPtr conversation,
                                         QString noticeId, Clock& clock, MessageMenuHost* menus,
                                         FavoriteTest isFavorited)
    : state_(state),
      account_(std::move(account)),
      conversation_(std::move(conversation)),
      noticeId_(std::move(noticeId)),
      clock_(clock),
      menus_(menus),
      isFavorited_(std::move(isFavorited)),
      media_(mediaAccessOf(state_, account_)) {}

ConversationBubbles::ConversationBubbles(AppState& state, AccountPtr account, ThreadLook look, Clock& clock,
                                         MessageMenuHost* menus)
    : state_(state),
      account_(std::move(account)),
      clock_(clock),
      menus_(menus),
      look_(std::move(look)),
      media_(mediaAccessOf(state_, account_)) {}

void ConversationBubbles::setVoice(voice::VoicePlayback* playback, voice::VoicePlayback::Load loadClip) {
  // Only inputs built from now on carry the player; existing bubbles get it with their next
  // refresh.
  playback_ = playback;
  loadClip_ = std::move(loadClip);
}

void ConversationBubbles::setFileDialogs(UiHost* ui, media::SaveTargetPicker pickSaveTarget,
                                         media::InAppFileViewers* viewers) {
  // Bubbles made before keep theirs; the next refresh hands them this one.
  auto access = std::make_shared<MediaAccess>(*media_);
  // The changes go into a copy because running bubbles may be using the old access. The copy
  // shares the same picture cache, so loaded pictures stay available.
  access->ui = ui;
  access->pickSaveTarget = std::move(pickSaveTarget);
  access->fileViewers = viewers;
  media_ = std::move(access);
}

BubbleInput ConversationBubbles::input(const models::Message& message, const QList<models::Message>& album) const {
  const models::Time now = models::timeFromMilliseconds(clock_.nowMs());
  // The bubble gets the revealed message, while the lock and the quote below are worked out from
  // the message as passed in.
  BubbleInput input{.message = state_.revealed(message), .album = album};
  input.locked = message.sealed() && !state_.isUnlocked(message);
  if (const auto& card = message.card()) {
    input.cardValid =
        invites::cardStatus(*account_, *card, now, !message.out()).status != invites::CardStatus::invalid;
  }
  input.playback = playback_;
  input.loadClip = loadClip_;
  input.mediaAccess = media_;
  input.translating = state_.translating().contains(message.id());
  input.transcribing = state_.transcribing().contains(message.id());
  input.mySid = account_->sid();
  if (message.out()) markPendingText(state_.pendingText(*account_, message.id()), input);
  input.linkMeta = &state_.periphery().previews;
  input.handlers = {.call = true,
                    .openPin = true,
                    .openBurn = true,
                    .openMedia = true,
                    .openLink = true,
                    .openLocation = true,
                    .albumItem = true,
                    .showCard = cardTaps_,
                    .openNote = true};
  // This return is required: everything after it reads conversation_, which is not set when a look
  // was given.
  if (look_) {
    look_(message, input);
    return input;
  }
  // A test passed to the constructor replaces the search of the favorites under this peer.
  const auto favorited = [&](const models::Message& shown) {
    return isFavorited_ ? isFavorited_({shown})
                        : state_.favorites().hasMessage(*account_, models::FavChatKind::single,
                                                        conversation_->peer->sid, shown.id());
  };
  input.favorited = favorited(input.message);
  // Holds copies of peer and account, so it does not depend on this object staying alive. Any SID
  // but the account's own gets the peer's name.
  input.nameOf = [peer = conversation_->peer, account = account_](const QString& sid) {
    if (sid == account->sid())
      return account->nickname.isEmpty() ? t(QStringLiteral("我")) : account->nickname;
    return peer->displayName(t(QStringLiteral("未知用户")));
  };
  input.quote = quoteOf(message);
  input.reactions = conversation_->reactionsOf(message.id());
  if (album.isEmpty()) {
    input.options = messageOptions(input.message, factsFor(input.message, input.favorited));
  } else {
    // The menu treats an album as favorited only when every message in it is: three of four is not
    // enough.
    input.options = albumOptions(album, factsFor(input.message, std::ranges::all_of(album, favorited)));
  }
  return input;
}

std::unique_ptr<MessageBubbleModel> ConversationBubbles::make(const models::Message& message,
                                                              QObject* parent) const {
  return std::make_unique<MessageBubbleModel>(input(message), clock_, menus_, parent);
}

void ConversationBubbles::refresh(MessageBubbleModel& bubble, const models::Message& message) const {
  bubble.update(input(message));
}

std::optional<ReplyQuote> ConversationBubbles::quoteOf(const models::Message& message) const {
  if (message.reply().isEmpty()) return std::nullopt;
  // Older history is read back to the message quoted.
  const models::Message* found = conversation_->find(message.reply());
  // A quoted message that cannot be found still gives a quote, with the peer's name and no
  // message, so the reply keeps its frame.
  if (!found)
    return ReplyQuote{conversation_->peer->displayName(t(QStringLiteral("未知用户"))), std::nullopt,
                      std::nullopt, false};
  const QString sender = found->out() ? t(QStringLiteral("我"))
                                      : conversation_->peer->displayName(t(QStringLiteral("未知用户")));
  return ReplyQuote{sender, state_.revealed(*found), std::nullopt, true};
}

MenuFacts ConversationBubbles::factsFor(const models::Message& message, bool favorited) const {
  MenuFacts facts;
  // Only an empty noticeId_ makes this a single chat; the menu's options are chosen from these
  // facts.
  facts.chat = noticeId_.isEmpty() ? MenuFacts::Chat::single : MenuFacts::Chat::notice;
  facts.now = models::timeFromMilliseconds(clock_.nowMs());
  facts.pinned = conversation_->isPinned(message.id());
  facts.favorited = favorited;
  facts.translating = state_.translating().contains(message.id());
  facts.transcribing = state_.transcribing().contains(message.id());
  // Collects the reactions this account gave itself: if 👍 has the peer and us and ❤ only the peer,
  // mine holds just 👍.
  for (const auto& [reaction, sids] : conversation_->reactionsOf(message.id())) {
    if (sids.contains(account_->sid())) facts.mine.insert(reaction);
  }
  return facts;
}

}  // namespace velaro::app
