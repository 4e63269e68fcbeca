#pragma once

#include <QColor>
#include <QObject>
#include <memory>
#include <QPointF>
#include <QRectF>
#include <QVariantList>
#include <optional>

#include "chat/nudge_note.h"
#include "chat_actions/message_options.h"
#include "group_actions/mention_tokens.h"
#include "models/thread.h"
#include "runtime/clock.h"
#include "screens/bubble/bubble_content.h"
#include "screens/bubble/bubble_media.h"
#include "screens/bubble/hover_bar.h"
#include "screens/bubble/reply_quote.h"
#include "screens/bubble/time_line.h"
#include "voice/voice_playback.h"

namespace velaro::app {

class LinkMetaCache;
class MessageMenuHost;

// Everything a bubble shows besides the message comes from its pane.
struct BubbleInput {
  models::Message message;       // the opened form when a PIN message is unlocked
  QList<models::Message> album;  // empty for one message; else message is its first
  bool locked = false;
  bool favorited = false;
  bool blocked = false;
  QString sender;     // received messages in groups and broadcasts
  QString senderSid;  // empty: the message's sender
  QString header;
  std::optional<QString> shownText;  // a text message as read (group mentions as names); none: its text
  QList<MentionRange> mentions;      // the names of shownText drawn in the mention colour
  QString footer;            // a tappable line under the bubble; empty for none
  bool footerAlert = false;  // the footer tells of a failure
  chat::NameOf nameOf;                       // names the people of a nudge note; none in lists that cannot
  voice::VoicePlayback* playback = nullptr;  // the list's voice player; none where voice cannot play
  voice::VoicePlayback::Load loadClip;       // a voice clip's bytes
  std::shared_ptr<const MediaAccess> mediaAccess;  // none: attachments show what the message holds
  bool cardValid = true;
  bool translating = false;
  bool transcribing = false;
  std::optional<ReplyQuote> quote;
  models::Thread::ReactionList reactions;  // the chips under the content
  QString mySid;
  std::optional<MessageOptions> options;  // none: the pane opens its own menu
  LinkMetaCache* linkMeta = nullptr;      // the previews of link messages; none: the site's name alone
  // The taps the pane handles; the others do nothing and show no hand cursor.
  struct Handlers {
    bool call = false, openPin = false, openBurn = false, openMedia = false, openLink = false;
    bool openLocation = false, forward = false, nudge = false, avatar = false, albumItem = false;
    bool showCard = false;
    bool openNote = false;  // a note someone sent opens read-only
    bool reactionChips = false;  // a pane without options takes the chips' taps
  } handlers;
};

// The view model of one message bubble in a desktop conversation: its form,
// its content, the time line, hover and the bar beside it, and the menus.
// Every user action leaves as a signal; a chosen menu or bar entry as
// actionChosen with its key ("reply", "react:👍", …).
class MessageBubbleModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString messageId READ messageId NOTIFY changed)
  // Set once its row went: the rows still showing it let go before it is deleted.
  Q_PROPERTY(bool retired READ retired NOTIFY retiredChanged)
  Q_PROPERTY(BubbleForm form READ form NOTIFY changed)
  Q_PROPERTY(QString noticeText READ noticeText NOTIFY changed)
  // The nudge line: each a map of "text" and "sid" (empty for plain text).
  Q_PROPERTY(QVariantList nudgePieces READ nudgePieces NOTIFY changed)
  Q_PROPERTY(QString content READ content NOTIFY changed)
  // The element that draws the content: the content's name, except
  // "picture", "file", "voice" or "note" for media, also inside an opened
  // burn-after-reading message.
  Q_PROPERTY(QString body READ body NOTIFY changed)
  Q_PROPERTY(bool out READ out NOTIFY changed)
  Q_PROPERTY(bool bare READ bare NOTIFY changed)
  // The phone's rows draw this media in a frame of the bubble colour.
  Q_PROPERTY(bool framed READ framed NOTIFY changed)
  Q_PROPERTY(bool voicePill READ voicePill NOTIFY changed)
  Q_PROPERTY(bool tappable READ tappable NOTIFY changed)
  Q_PROPERTY(QString text READ text NOTIFY changed)
  // Where the text names mentioned members: each a map of "start" and
  // "length"; they are drawn in mentionColor.
  Q_PROPERTY(QVariantList mentions READ mentions NOTIFY changed)
  Q_PROPERTY(QColor mentionColor READ mentionColor CONSTANT)
  Q_PROPERTY(QVariantMap media READ media NOTIFY changed)
  Q_PROPERTY(QVariantMap details READ details NOTIFY changed)
  // A link message: "address", "name" (the page's, else the site's), "icon"
  // (bytes, empty while unknown) and "marked" (sent as a link).
  Q_PROPERTY(QVariantMap link READ link NOTIFY changed)
  // "idle", "loading", "playing", "failed" or "expired".
  Q_PROPERTY(QString voiceState READ voiceState NOTIFY voiceChanged)
  // The attachment: "idle" (not loaded), "loading", "shown", "failed" or "expired".
  Q_PROPERTY(QString mediaState READ mediaState NOTIFY mediaChanged)
  // The picture drawn: the loaded image, a video's frame or the thumbnail (a QImage; null for none).
  Q_PROPERTY(QVariant picture READ picture NOTIFY mediaChanged)
  // A video's length ("--:--" unknown) and whether its frame is being made.
  Q_PROPERTY(QString videoDuration READ videoDuration NOTIFY mediaChanged)
  Q_PROPERTY(bool videoWorking READ videoWorking NOTIFY mediaChanged)
  // A note's bubble: its title, and whether it is being opened.
  Q_PROPERTY(QString noteTitle READ noteTitle NOTIFY changed)
  Q_PROPERTY(bool noteOpening READ noteOpening NOTIFY changed)
  Q_PROPERTY(QVariantMap timeLine READ timeLineMap NOTIFY changed)
  Q_PROPERTY(QString sender READ sender NOTIFY changed)
  Q_PROPERTY(QColor nameColor READ nameColor NOTIFY changed)
  Q_PROPERTY(QString avatarLetter READ avatarLetter NOTIFY changed)
  Q_PROPERTY(QString header READ header NOTIFY changed)
  Q_PROPERTY(QString footer READ footer NOTIFY changed)
  Q_PROPERTY(bool footerAlert READ footerAlert NOTIFY changed)
  Q_PROPERTY(bool hasQuote READ hasQuote NOTIFY changed)
  Q_PROPERTY(QVariantMap quote READ quote NOTIFY changed)
  Q_PROPERTY(QVariantList reactions READ reactions NOTIFY changed)
  Q_PROPERTY(QVariantMap callNote READ callNote NOTIFY changed)
  // An album's tiles (at most four): each "kind", "more" (the messages the
  // last tile stands for, 0 for its own alone) and "duration".
  Q_PROPERTY(QVariantList album READ album NOTIFY changed)
  Q_PROPERTY(QString albumCaption READ albumCaption NOTIFY changed)
  // When the album's last message came.
  Q_PROPERTY(QString albumTime READ albumTime NOTIFY changed)
  Q_PROPERTY(bool hovered READ hovered NOTIFY hoveredChanged)
  Q_PROPERTY(QVariantMap hoverBar READ hoverBarMap NOTIFY changed)
  Q_PROPERTY(bool forwardButton READ forwardButton NOTIFY changed)
  Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY changed)

 public:
  // How the message shows: a call note, a nudge line, a notice pill or a
  // regular bubble; each form has a QML file of its own.
  enum class BubbleForm { CallNote, NudgeNote, Notice, Regular };
  Q_ENUM(BubbleForm)

  MessageBubbleModel(BubbleInput input, Clock& clock, MessageMenuHost* menus, QObject* parent = nullptr);
  ~MessageBubbleModel() override;

  // A new state of the same row: the pane updates in place.
  void update(BubbleInput input);
  // Its row went: it tells the views still showing it, which take their
  // row away only at their next frame, and is deleted once control returns
  // to the event loop.
  void retire();
  bool retired() const { return retired_; }
  const BubbleInput& input() const { return input_; }

  QString messageId() const { return input_.message.id(); }
  BubbleForm form() const { return form_; }
  BubbleContent bubbleContent() const { return content_; }
  QString noticeText() const;
  QVariantList nudgePieces() const;
  QString content() const;
  QString body() const;
  bool out() const { return input_.message.out(); }
  bool bare() const { return bare_; }
  bool framed() const { return framed_; }
  bool voicePill() const;
  bool tappable() const;
  QString text() const;
  QVariantList mentions() const;
  static QColor mentionColor() { return QColor::fromRgba(kMentionColor); }
  QVariantMap media() const;
  // What the other kinds show: lock, card, location, translation, transcript
  // and whether those two are folded.
  QVariantMap details() const;
  QVariantMap link() const;
  QString voiceState() const;
  QString mediaState() const;
  QVariant picture() const;
  QString videoDuration() const;
  bool videoWorking() const;
  // The picture of an album tile.
  Q_INVOKABLE QVariant tilePicture(int index) const;
  TimeLine timeLine() const;
  QVariantMap timeLineMap() const;
  // Empty for own messages and in 1:1 chats.
  QString sender() const;
  QColor nameColor() const;
  // The first letter of the sender's name on the sender's avatar.
  QString avatarLetter() const;
  QString header() const { return input_.header; }
  QString footer() const { return input_.footer; }
  bool footerAlert() const { return input_.footerAlert; }
  bool hasQuote() const { return input_.quote.has_value(); }
  QVariantMap quote() const;
  QVariantList reactions() const;
  QVariantMap callNote() const;
  QVariantList album() const;
  QString albumCaption() const;
  QString albumTime() const;
  bool hovered() const { return hovered_; }
  HoverBar bar() const;
  QVariantMap hoverBarMap() const;
  // The round forward button beside a phone bubble: forwarding is offered
  // and the message is media or a link (an album: one of its items can go).
  bool forwardButton() const;
  // What a screen reader says for the bubble: who, what, when.
  QString accessibleName() const;

  // A click on the bubble body.
  Q_INVOKABLE void tap();
  // The attachment came on screen: what may load by itself loads.
  Q_INVOKABLE void showMedia();
  // A click on a picture or a file: the viewer for what it shows, else the
  // picture loads or the file opens.
  Q_INVOKABLE void openMedia();
  // Plays or pauses the voice clip.
  Q_INVOKABLE void toggleVoice();
  QString noteTitle() const;
  bool noteOpening() const { return noteOpening_; }
  // While the pane opens the note, further clicks on it do nothing.
  void setNoteOpening(bool opening);
  // A click on the translation or transcript under the content folds or
  // unfolds it; not while it is being made.
  Q_INVOKABLE void toggleTranslation();
  Q_INVOKABLE void toggleTranscript();
  // A click on a link: its authorised opener, else the address itself.
  Q_INVOKABLE void openLink();
  Q_INVOKABLE void openAlbumItem(int index);
  // A click on a reaction chip toggles that reaction of the user's.
  Q_INVOKABLE void tapReaction(const QString& reaction);
  Q_INVOKABLE void tapQuote();
  Q_INVOKABLE void tapAvatar();
  Q_INVOKABLE void doubleTapAvatar();
  Q_INVOKABLE void tapCallNote();
  Q_INVOKABLE void tapFooter();
  // A click on a name in a nudge line.
  Q_INVOKABLE void openPerson(const QString& sid);
  // The message menu at a point of the window (a right click).
  Q_INVOKABLE void menuAt(qreal x, qreal y);
  // The same for a held bubble whose rectangle (window coordinates) the
  // menu is placed beside.
  Q_INVOKABLE void menuBeside(qreal x, qreal y, qreal width, qreal height);
  // The hover bar's "more", given its button's rectangle in the window.
  Q_INVOKABLE void more(qreal x, qreal y, qreal width, qreal height);
  // A bar button: "reply", "forward" or "react:" and a reaction.
  Q_INVOKABLE void barAction(const QString& key);

  // A press and a release on text: a right click over a selection leaves the
  // selection's copy to the text; anywhere else on the text it opens the
  // message menu. Whether it opened the menu.
  Q_INVOKABLE void textPressed(bool secondaryOnly, bool hasSelection);
  Q_INVOKABLE bool textReleased(bool buttonsLeft, qreal x, qreal y);

  // The pointer entered or left the bubble row or the bar beside it.
  Q_INVOKABLE void enter();
  Q_INVOKABLE void leave();

  Q_INVOKABLE static int maxWidth(int windowWidth);
  // "text", "secondaryText", "outgoing", "incoming".
  Q_INVOKABLE static QVariantMap colors(bool dark);
  // The hover bar's anchored corner for the bubble box at (x, y, w, h).
  Q_INVOKABLE QPointF barAnchor(qreal x, qreal y, qreal width, qreal height) const;

 signals:
  void changed();
  void retiredChanged();
  void hoveredChanged();
  void voiceChanged();
  void mediaChanged();
  void actionChosen(const QString& key);
  // withReactions: a right click or a hold; without them the hover bar's
  // "more". The anchor is the held bubble's rectangle in the window (empty
  // for a menu at a point), which the phone's bar lies beside.
  void menuRequested(qreal x, qreal y, bool withReactions, QRectF anchor);
  void openPinRequested();
  void openBurnRequested();
  void openMediaRequested();
  void openNoteRequested();
  void openLinkRequested();
  void openAddressRequested(const QString& address);
  void openLocationRequested();
  void showCardRequested();
  void albumItemOpened(int index);
  void quoteTapped();
  void avatarTapped();
  void nudged();
  void callRequested(bool video);
  void forwardRequested();
  void footerTapped();
  void personOpened(const QString& sid);

 private:
  void decide();
  void showMenu(QPointF at, bool withReactions, QRectF anchor = {});
  QCoro::Task<void> runMenu(QPointF at, bool withReactions, QRectF anchor);
  void followMedia();
  void followLink();
  // Who wrote the message: "我" for mine, else the sender or the friend.
  QString author() const;

  BubbleInput input_;
  Clock& clock_;
  MessageMenuHost* menus_;
  BubbleForm form_ = BubbleForm::Regular;
  BubbleContent content_ = BubbleContent::text;
  bool bare_ = false;
  bool framed_ = false;
  QString body_;  // as last told
  bool hovered_ = false;
  bool retired_ = false;
  bool noteOpening_ = false;
  bool translationCollapsed_ = false;
  bool transcriptCollapsed_ = false;
  bool rightPress_ = false;
  bool selectionAtPress_ = false;
  Timer hideTimer_;
  Timer countdown_;
  QMetaObject::Connection playbackChanges_;
  QMetaObject::Connection linkPreviews_;
  std::unique_ptr<BubbleMedia> media_;
  std::vector<std::unique_ptr<BubbleMedia>> tiles_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A bubble a list model keeps for a row: retired, not deleted, when the row goes.
struct RetireBubble {
  void operator()(MessageBubbleModel* bubble) const { bubble->retire(); }
};
using ListedBubble = std::unique_ptr<MessageBubbleModel, RetireBubble>;

}  // namespace velaro::app
