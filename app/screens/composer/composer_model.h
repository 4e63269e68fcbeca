#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

#include "bindings/messaging_records.h"
#include "chat/link_compose.h"
#include "chat_actions/chat_sheets.h"
#include "media/outbox_entry.h"
#include "models/sticker.h"
#include "runtime/clock.h"
#include "runtime/detached.h"
#include "screens/composer/composer_chips.h"
#include "screens/composer/composer_devices.h"
#include "screens/composer/drop_area_model.h"
#include "screens/composer/emoji_panel_model.h"
#include "screens/composer/hold_to_talk.h"
#include "screens/composer/sticker_page_model.h"
#include "ui/ui_host.h"
#include "voice/voice_recording.h"

// The input area at the bottom of a conversation pane: one message text,
// sent by Enter or the send button, with the burn and PIN chips, pinned
// sending, emoji and files dropped on the conversation. It holds no
// conversation logic: every send goes through what the pane passes in, and
// each completes with nothing when the message went out, else its error.
// The field's text lives here; QML reports edits and applies textReplaced.
namespace velaro::app {

class AppState;
class ChatActions;

struct ComposerSends {
  std::function<QCoro::Task<std::optional<QString>>(QString text, bool pin)> text;
  // Empty: the composer offers no PIN seal.
  std::function<QCoro::Task<std::optional<QString>>(QString text, QString pin, QString hint)> sealed;
  std::function<QCoro::Task<void>(QList<media::PickedMedia> files, bool pin)> files;
  // One file from memory: voice clips and pasted pictures.
  std::function<QCoro::Task<std::optional<QString>>(QByteArray bytes, QString name, QString mime,
                                                    qint64 durationMs, bool pin)>
      file;
  // A refusal text for a file about to be sent, or none; empty: none refused.
  std::function<std::optional<QString>(const QString& mime)> rejectFile;
  // Picks a name to mention after a typed "@"; empty: "@" is plain text.
  std::function<QCoro::Task<std::optional<QString>>()> mention;
  // Empty: the pane offers no burn time.
  std::function<QCoro::Task<void>()> chooseBurnTime;
  // Picks contacts and sends their cards.
  std::function<QCoro::Task<std::optional<QString>>(bool pin)> contacts;
  // Lets the user pick favorites and sends them; reports on its own.
  std::function<QCoro::Task<void>()> favorite;
  // Asks for a link to send (none: dismissed), then sends it with its login
  // when one came with it.
  std::function<QCoro::Task<std::optional<chat::LinkCompose>>()> composeLink;
  std::function<QCoro::Task<std::optional<QString>>(chat::LinkCompose link, bool pin)> link;
  // Lets the user choose a place (none: closed without one), and sends it;
  // with both the attach menu offers "位置".
  std::function<QCoro::Task<std::optional<LocationInfo>>()> pickLocation;
  std::function<QCoro::Task<std::optional<QString>>(LocationInfo location, bool pin)> location;
  // My stickers in order; with stickerBytes the emoji panel has a sticker page.
  std::function<QList<models::StickerItem>()> stickerItems;
  // One of my stickers: its picture (none when it cannot be read), and the send.
  std::function<QCoro::Task<std::optional<QByteArray>>(models::StickerItem item)> stickerBytes;
  std::function<QCoro::Task<std::optional<QString>>(QByteArray bytes, QString mime)> sticker;
  // How many stickers one pick may add now, and adding the picked ones; the
  // outcome shows while the asking view (the composer or the management
  // dialog) is still there.
  std::function<int()> stickerRoom;
  std::function<QCoro::Task<void>(QList<media::PickedMedia> files, QPointer<QObject> asking)> addStickers;
  // Opens the sticker management, whose add button runs the given add flow
  // with the dialog as the asking view.
  using StickerAdd = ChatSheets::StickerAdd;
  std::function<QCoro::Task<void>(StickerAdd add)> manageStickers;
};

// What the pane shows around the field, read again on every change of the
// conversation.
struct ComposerLooks {
  std::function<std::optional<QString>()> hint;
  std::function<std::optional<QString>()> burnLabel;  // the burn chip while given
  std::function<bool()> canPinSend;
  QString title;  // whom the files go to, for their confirmation
  int maxItems = 100;
};

// What voice messages are recorded with; the recorder and the clock outlive
// the composer.
struct ComposerVoice {
  voice::VoiceRecorder& recorder;
  Clock& clock;
  // Stops the pane's voice playback before the microphone opens.
  std::function<QCoro::Task<void>()> stopPlayback;
  voice::VoiceRecording::FolderProvider folder;  // empty: the voice folder
};

class ComposerModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString text READ text NOTIFY changed)
  Q_PROPERTY(QString hint READ hint NOTIFY changed)
  Q_PROPERTY(bool showSend READ showSend NOTIFY changed)
  Q_PROPERTY(bool pinSend READ pinSend NOTIFY changed)
  Q_PROPERTY(bool canPinSend READ canPinSend NOTIFY changed)
  Q_PROPERTY(bool canSeal READ canSeal CONSTANT)
  Q_PROPERTY(bool canChooseBurnTime READ canChooseBurnTime CONSTANT)
  Q_PROPERTY(bool burnOn READ burnOn NOTIFY changed)
  Q_PROPERTY(QString burnChipText READ burnChipText NOTIFY changed)
  Q_PROPERTY(bool hasPinChip READ hasPinChip NOTIFY changed)
  Q_PROPERTY(bool hasChips READ hasChips NOTIFY changed)
  Q_PROPERTY(bool chipsAbove READ chipsAbove NOTIFY changed)
  Q_PROPERTY(bool emojiOpen READ emojiOpen NOTIFY changed)
  Q_PROPERTY(bool canRecord READ canRecord NOTIFY changed)
  Q_PROPERTY(bool recording READ recording NOTIFY changed)
  Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY changed)
  Q_PROPERTY(EmojiPanelModel* emojiPanel READ emojiPanel CONSTANT)
  Q_PROPERTY(bool panelOpen READ panelOpen NOTIFY changed)
  Q_PROPERTY(HoldToTalk* holdToTalk READ holdToTalk NOTIFY changed)

 public:
  ComposerModel(ComposerSends sends, ComposerLooks looks, ChatSheets& sheets, UiHost& ui, TextMeasure measure,
                QObject* parent = nullptr);
  ~ComposerModel() override;

  // The sends and looks of a 1:1 conversation or one of its notice threads;
  // the actions outlive the composer.
  static ComposerSends sendsOf(ChatActions& actions);
  static ComposerLooks looksOf(ChatActions& actions);
  // The composer of a 1:1 pane with the application font's metrics; the
  // actions' focus and keyboard requests reach its field.
  static std::unique_ptr<ComposerModel> forChat(ChatActions& actions, ChatSheets& sheets, UiHost& ui,
                                                QObject* parent = nullptr);
  // Font metrics of the application's font; needs a GUI application.
  static TextMeasure fontMeasure();
  // Points the pane's actions' focus and keyboard requests at this field.
  void takeFieldRequests(std::function<void()>& focusInput, std::function<void()>& hideKeyboard);

  QString text() const { return text_; }
  QString hint() const;
  bool showSend() const { return !text_.trimmed().isEmpty(); }
  bool pinSend() const { return pinSend_; }
  bool canPinSend() const { return looks_.canPinSend && looks_.canPinSend(); }
  bool canSeal() const { return static_cast<bool>(sends_.sealed); }
  bool canChooseBurnTime() const { return static_cast<bool>(sends_.chooseBurnTime); }
  bool burnOn() const { return burnLabel().has_value(); }
  QString burnChipText() const;
  bool hasPinChip() const { return pinLock_ && canSeal(); }
  bool hasChips() const { return burnOn() || hasPinChip(); }
  bool chipsAbove() const { return chipsAbove_; }
  bool emojiOpen() const { return emojiOpen_; }
  const std::optional<PinSeal>& pinLock() const { return pinLock_; }
  bool canRecord() const { return recording_ != nullptr && static_cast<bool>(sends_.file); }
  bool recording() const { return recording_ && recording_->recording(); }
  // Minutes and two-digit seconds since the recording started.
  QString elapsedText() const;

  // Lets the attach menu pick files and Ctrl+V take files and pictures.
  void useDevices(ComposerDevices devices);
  // The attach menu's entries as the menu shows them, each with its key.
  Q_INVOKABLE QVariantList attachEntries() const;
  // Starts the entry's action without waiting for it.
  Q_INVOKABLE void runAttachEntry(const QString& key);

  // The phone's attachment panel under the input row (composer_panel.cpp):
  // it, the emoji panel and the keyboard exclude one another.
  bool panelOpen() const { return panelOpen_; }
  Q_INVOKABLE void togglePanel();
  // A tap outside the composer or the system back; false when none was open.
  Q_INVOKABLE bool closePanels();
  // The panel's tiles in order, each {"key", "label", "shown" (the label as
  // drawn), "icon", "active", "alarm"}: a tile shows what the attach menu
  // offers, in the phone's terms.
  Q_INVOKABLE QVariantList panelTiles() const;
  // Closes the panel and starts the tile's action.
  Q_INVOKABLE void runPanelTile(const QString& key);
  // A label ending in a part in parentheses, that part on a line of its own.
  static QString panelTileLabel(const QString& label);
  // With a burn time only pictures go: the gallery offers nothing else.
  bool imagesOnly() const { return burnOn(); }
  // The field's right-click menu, run as attach entries: pasting a picture
  // while the clipboard holds one; empty otherwise.
  Q_INVOKABLE QVariantList fieldMenuEntries() const;
  // Ctrl+V: files go after a confirmation, text replaces the selection, a
  // lone picture is offered for sending. False without a clipboard, so the
  // field pastes on its own.
  Q_INVOKABLE bool paste(int selectionStart, int selectionEnd);
  QCoro::Task<void> pasteNow(int selectionStart, int selectionEnd);
  QCoro::Task<void> pasteImage();
  QCoro::Task<void> pickFiles(PickKind kind);
  // A photo, or after asking a video, sent like a picked file.
  QCoro::Task<void> takeWithCamera();
  // One file from memory, through the single-file send.
  QCoro::Task<void> sendPicked(QString name, qint64 size, std::function<QCoro::Task<QByteArray>()> read);
  QCoro::Task<void> sendLink();
  // Picks pictures and adds as many as there is room for to my stickers;
  // asking is the view the outcome belongs to (none: the composer).
  QCoro::Task<void> addStickers(QPointer<QObject> asking = nullptr);
  QCoro::Task<void> manageStickers();
  // Reads and sends one of my stickers; never pinned.
  QCoro::Task<void> sendSticker(models::StickerItem item);
  QCoro::Task<void> shareContacts();
  QCoro::Task<void> sendLocation();
  // Gives the composer the place picker and the send of a chosen place.
  void offerLocation(decltype(ComposerSends::pickLocation) pick, decltype(ComposerSends::location) send);

  // The emoji and sticker panel; its sticker page is null without stickers.
  EmojiPanelModel* emojiPanel() const { return emojiPanel_; }
  StickerPageModel* stickers() const { return stickers_; }
  // The field's selection as it moves; the panel's emoji and backspace act on it.
  Q_INVOKABLE void setSelection(int selectionStart, int selectionEnd);
  // The clock of the panel's held backspace.
  void useClock(Clock& clock) { emojiPanel_->useClock(clock); }
  // Starts the field with the conversation's kept draft and keeps each change
  // of the text in the state shortly after typing stops (composer_draft.cpp).
  void keepDraft(AppState& state, Clock& clock, AccountPtr account, QString key);
  static constexpr qint64 kDraftKeepDelayMs = 1'000;

  // Lets the microphone button record voice messages.
  void useVoice(ComposerVoice voice);
  // The microphone button: records until recordEnd, at most a minute.
  Q_INVOKABLE void recordStart();
  // The send button (true) or the bin (false) of the recording row.
  Q_INVOKABLE void recordEnd(bool send);
  QCoro::Task<void> startRecording();
  QCoro::Task<void> endRecording(bool send);
  // The voice changer; the clip it hands back goes as a voice message.
  QCoro::Task<void> changeVoice();
  // While armed, a recording that ends (even by the minute's limit) is
  // dropped instead of sent.
  void armDiscard(bool armed) { discardArmed_ = armed; }
  // The phone's hold-to-talk gestures over this composer's recording; none
  // before useVoice.
  HoldToTalk* holdToTalk() const { return holdToTalk_; }

  // The field's text changed (typing, pasting).
  Q_INVOKABLE void textEdited(const QString& text);
  // A key press in the field; true when the composer took it.
  Q_INVOKABLE bool handleKey(int key, int modifiers, bool autoRepeat, bool composing);
  Q_INVOKABLE void send();
  Q_INVOKABLE void togglePinSend();
  Q_INVOKABLE void toggleEmoji();
  // Escape in the composer closes the emoji panel first; false when it was
  // not open (the key goes on to the pane).
  Q_INVOKABLE bool escape();
  Q_INVOKABLE void chooseBurnTime();
  Q_INVOKABLE void setPinLock();
  // Replaces the selection (an invalid one appends) by the emoji.
  Q_INVOKABLE void insertEmoji(const QString& emoji, int selectionStart, int selectionEnd);
  // Deletes the selection, else the one character (a whole emoji) before the caret.
  Q_INVOKABLE void deleteBack(int selectionStart, int selectionEnd);
  // Decides where the chips go for the field's width; the change lands
  // after the current frame.
  Q_INVOKABLE void updateChips(double fieldMaxWidth);
  // The conversation changed (burn time, pinned sending allowed).
  Q_INVOKABLE void refresh();

  QCoro::Task<void> sendText();
  QCoro::Task<void> setPinLockNow();
  // Files given by path (dropped or pasted): folders are refused, the rest
  // go after a confirmation.
  QCoro::Task<void> sendPaths(QStringList paths);
  QCoro::Task<void> sendMedia(QList<media::PickedMedia> files);
  // Registers sendPaths as the area's drop handler while this composer lives.
  void attachTo(DropAreaModel* area);

  static constexpr qint64 kMaxFileBytes = 209'715'200;

 signals:
  void changed();
  // The field must show this text with the caret there.
  void textReplaced(const QString& text, int caret);
  void focusRequested();
  void blurRequested();
  void pasteRequested();

 private:
  std::optional<QString> burnLabel() const { return looks_.burnLabel ? looks_.burnLabel() : std::nullopt; }
  bool pin() const { return pinSend_ && canPinSend(); }
  void replaceText(const QString& text, int caret);
  void draftChanged();
  // Keeps a text still waiting for the pause after typing at once.
  void keepDraftNow();
  void sent(const std::optional<QString>& error);
  QCoro::Task<void> mention(int caret);
  // One attach entry's action; the menu and the panel differ in what follows.
  void runEntry(const QString& key);

  ComposerSends sends_;
  ComposerLooks looks_;
  ChatSheets& sheets_;
  UiHost& ui_;
  TextMeasure measure_;
  QString text_;
  bool pinSend_ = false;
  bool emojiOpen_ = false;
  bool chipsAbove_ = false;
  std::optional<PinSeal> pinLock_;
  void tick();
  QCoro::Task<void> sendImage(QByteArray png);
  // The picked files; none when the picker failed (which shows why) or the
  // composer went away.
  QCoro::Task<std::optional<QList<media::PickedMedia>>> pickOrSayWhy(PickKind kind, bool multiple);
  // Cancels a running recording when the composer goes away.
  void releaseRecording();

  QPointer<DropAreaModel> dropArea_;
  int dropRegistration_ = 0;
  FilePicker* picker_ = nullptr;
  Clipboard* clipboard_ = nullptr;
  Clock* clipboardClock_ = nullptr;
  VoiceChangerSheet* voiceChanger_ = nullptr;
  SendConfirmSheet* sendConfirm_ = nullptr;
  camera::Camera* camera_ = nullptr;
  std::function<QCoro::Task<void>()> stopPlayback_;
  Clock* clock_ = nullptr;
  std::shared_ptr<voice::VoiceRecording> recording_;
  StickerPageModel* stickers_ = nullptr;  // owned as a child
  EmojiPanelModel* emojiPanel_ = nullptr;  // owned as a child
  // The field's selection; -1 until the field reports one.
  int selectionStart_ = -1;
  int selectionEnd_ = -1;
  bool startingRecording_ = false;
  bool discardArmed_ = false;
  bool panelOpen_ = false;
  HoldToTalk* holdToTalk_ = nullptr;  // owned as a child
  Timer ticker_;
  // Keeps the draft; empty: the pane keeps none.
  std::function<void(QString text)> keepDraft_;
  Clock* draftClock_ = nullptr;
  Timer draftKeep_;
  bool draftKeepNow_ = false;  // the window's focus and closing keep the draft at once
};

}  // namespace velaro::app
