#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "chat_actions/chat_sheets.h"
#include "desktop/composer/composer_chips.h"
#include "desktop/composer/drop_area_model.h"
#include "media/outbox_entry.h"
#include "ui/ui_host.h"

// The input area at the bottom of a conversation pane: one message text,
// sent by Enter or the send button, with the burn and PIN chips, pinned
// sending, emoji and files dropped on the conversation. It holds no
// conversation logic: every send goes through what the pane passes in, and
// each completes with nothing when the message went out, else its error.
// The field's text lives here; QML reports edits and applies textReplaced.
namespace velaro::app {

class ChatActions;

struct ComposerSends {
  std::function<QCoro::Task<std::optional<QString>>(QString text, bool pin)> text;
  // Empty: the composer offers no PIN seal.
  std::function<QCoro::Task<std::optional<QString>>(QString text, QString pin, QString hint)> sealed;
  std::function<QCoro::Task<void>(QList<media::PickedMedia> files, bool pin)> files;
  // A refusal text for a file about to be sent, or none; empty: none refused.
  std::function<std::optional<QString>(const QString& mime)> rejectFile;
  // Picks a name to mention after a typed "@"; empty: "@" is plain text.
  std::function<QCoro::Task<std::optional<QString>>()> mention;
  // Empty: the pane offers no burn time.
  std::function<QCoro::Task<void>()> chooseBurnTime;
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

  // The field's text changed (typing, pasting).
  Q_INVOKABLE void textEdited(const QString& text);
  // A key press in the field; true when the composer took it.
  Q_INVOKABLE bool handleKey(int key, int modifiers, bool autoRepeat, bool composing);
  Q_INVOKABLE void send();
  Q_INVOKABLE void togglePinSend();
  Q_INVOKABLE void toggleEmoji();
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
  Q_INVOKABLE void refresh() { emit changed(); }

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
  void sent(const std::optional<QString>& error);
  QCoro::Task<void> mention(int caret);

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
  QPointer<DropAreaModel> dropArea_;
  int dropRegistration_ = 0;
};

}  // namespace velaro::app
