/*
 * Holds the field's text, selection and sending options, and carries out what QML reports. Edits
 * arrive through textEdited and keys through handleKey, while changes made here go through
 * replaceText, which tells the field what to show. Sending, mentions and the PIN sheet run as
 * detached coroutines; they take a QPointer to the composer before waiting and check it
 * afterwards, as the pane may close meanwhile.
 */
#include "screens/composer/composer_model.h"

#include <QFont>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "screens/composer/composer_keys.h"
#include "ui/feedback.h"

namespace velaro::app {
namespace {

// The management dialog's add button: the composer's add flow while the
// composer is there.
QCoro::Task<void> addStickersThrough(QPointer<ComposerModel> composer, QPointer<QObject> asking) {
  if (composer) co_await composer->addStickers(std::move(asking));
}

}  // namespace

ComposerModel::ComposerModel(ComposerSends sends, ComposerLooks looks, ChatSheets& sheets, UiHost& ui,
                             TextMeasure measure, QObject* parent)
    : QObject(parent),
      sends_(std::move(sends)),
      looks_(std::move(looks)),
      sheets_(sheets),
      ui_(ui),
      measure_(std::move(measure)) {
  if (sends_.stickerItems && sends_.stickerBytes) {
    // The page is a child: while it calls, the composer is there.
    StickerPanel panel{.items = sends_.stickerItems,
                       .loadBytes = sends_.stickerBytes,
                       .onSend = [this](models::StickerItem item) { return sendSticker(std::move(item)); },
                       .onAdd = [this] { startDetached(addStickers(), QStringLiteral("add stickers")); },
                       .onManage = [this] { startDetached(manageStickers(), QStringLiteral("manage stickers")); }};
    stickers_ = new StickerPageModel(std::move(panel), ui_, this);
  }
  EmojiPanelActions actions{
      .onEmoji = [this](const QString& emoji) { insertEmoji(emoji, selectionStart_, selectionEnd_); },
      .onBackspace = [this] {
        // A field that reported no selection yet has its caret at the end.
        const int end = selectionStart_ < 0 ? static_cast<int>(text_.size()) : selectionEnd_;
        deleteBack(selectionStart_ < 0 ? end : selectionStart_, end);
      }};
  // Built after the sticker page, whose pointer it is handed; that pointer is null when the pane
  // gave no sticker callbacks.
  emojiPanel_ = new EmojiPanelModel(std::move(actions), stickers_, this);
}

QCoro::Task<void> ComposerModel::manageStickers() {
  if (!sends_.manageStickers) co_return;
  QPointer<ComposerModel> self(this);
  // The add flow holds the composer weakly, so it does nothing if the composer goes while the
  // management is still open.
  ComposerSends::StickerAdd add = [self](QPointer<QObject> asking) {
    return addStickersThrough(self, std::move(asking));
  };
  co_await sends_.manageStickers(std::move(add));
}

void ComposerModel::setSelection(int selectionStart, int selectionEnd) {
  selectionStart_ = selectionStart;
  selectionEnd_ = selectionEnd;
}

// The looks are callbacks that the getters call afresh, so there is no old value to compare and
// changed goes out unconditionally.
void ComposerModel::refresh() {
  if (stickers_) stickers_->refresh();
  emit changed();
}

ComposerModel::~ComposerModel() {
  // A pane closed right after typing still keeps what was typed.
  keepDraftNow();
  releaseRecording();
  if (dropArea_) dropArea_->clearHandler(dropRegistration_);
}

TextMeasure ComposerModel::fontMeasure() {
  return [](const QString& text, double pixelSize, bool bold) {
    QFont font;
    // A font takes whole pixels only: the text size of 14.5 is measured as 15.
    font.setPixelSize(qRound(pixelSize));
    font.setBold(bold);
    return QFontMetricsF(font).horizontalAdvance(text);
  };
}

QString ComposerModel::hint() const {
  // Pinned sending wins over the pane's own hint, and the general hint is the last resort.
  if (pin()) return t(QStringLiteral("置顶发送"));
  if (looks_.hint) {
    if (std::optional<QString> given = looks_.hint()) return *given;
  }
  return t(QStringLiteral("输入消息"));
}

QString ComposerModel::burnChipText() const {
  const std::optional<QString> label = burnLabel();
  // Without the PIN chip the burn text is the list's only entry, so the chip and the width
  // measurement share one wording.
  return label ? composerChipLabels(label, false).value(0) : QString();
}

// Text and selection are set before the signals, so that a slot already reads the new text.
void ComposerModel::replaceText(const QString& text, int caret) {
  text_ = text;
  setSelection(caret, caret);
  emit textReplaced(text, caret);
  emit changed();
  draftChanged();
}

void ComposerModel::textEdited(const QString& text) {
  const QString before = text_;
  // A field that reports back the text replaceText gave it ends here, without another signal or a
  // restarted draft timer.
  if (text == before) return;
  text_ = text;
  emit changed();
  draftChanged();
  // Only a single "@" typed (or pasted on its own) asks for a name; where it
  // went in follows from the two texts, whatever the field's caret says yet.
  if (!sends_.mention || text.size() != before.size() + 1) return;
  // The first difference is where the character went in: from "ab" to "a@b" the loop stops at 1,
  // and the name will go in at 2. Taking that character out must give the old text again, which
  // rules out a replaced selection. text is one longer than before, so text[at] exists even when
  // the loop runs to the end.
  qsizetype at = 0;
  while (at < before.size() && text[at] == before[at]) ++at;
  if (text[at] != QLatin1Char('@') || QString(text).remove(at, 1) != before) return;
  startDetached(mention(static_cast<int>(at) + 1), QStringLiteral("mention"));
}

QCoro::Task<void> ComposerModel::mention(int caret) {
  QPointer<ComposerModel> self(this);
  const std::optional<QString> name = co_await sends_.mention();
  if (!self) co_return;
  emit focusRequested();
  if (!name) co_return;
  // The text may have become shorter while the name was being chosen, so the caret is held within
  // it.
  const int at = std::min(caret, static_cast<int>(text_.size()));
  replaceText(QString(text_).insert(at, *name), at + static_cast<int>(name->size()));
}

bool ComposerModel::handleKey(int key, int modifiers, bool autoRepeat, bool composing) {
  const ComposerKeyPress press{.key = key,
                               .modifiers = Qt::KeyboardModifiers(modifiers),
                               .autoRepeat = autoRepeat,
                               .composing = composing};
  switch (composerKeyAction(press)) {
    case ComposerKeyAction::leaveToField:
      return false;
    case ComposerKeyAction::send:
      send();
      return true;
    case ComposerKeyAction::paste:
      emit pasteRequested();
      return true;
    case ComposerKeyAction::swallow:
      return true;
  }
  return false;
}

void ComposerModel::send() { startDetached(sendText(), QStringLiteral("send text")); }

QCoro::Task<void> ComposerModel::sendText() {
  const QString text = text_.trimmed();
  if (text.isEmpty() || !sends_.text) co_return;
  QPointer<ComposerModel> self(this);
  // Emptied before the wait, so that a second Enter finds nothing to send and typing can go on
  // meanwhile.
  replaceText(QString(), 0);
  // The seal is copied, since pinLock_ may change during the send.
  const std::optional<PinSeal> seal = canSeal() ? pinLock_ : std::nullopt;
  std::optional<QString> error;
  if (seal) {
    error = co_await sends_.sealed(text, seal->pin, seal->hint);
  } else {
    error = co_await sends_.text(text, pin());
  }
  if (!self) co_return;
  // The seal covers one message.
  if (seal && !error) {
    pinLock_.reset();
    emit changed();
  }
  // After a failure the text returns, trimmed, only to an empty field; anything typed during the
  // send is left alone.
  if (error && text_.isEmpty()) replaceText(text, static_cast<int>(text.size()));
  sent(error);
}

void ComposerModel::sent(const std::optional<QString>& error) {
  if (!error) {
    // Pinned sending covers one successful send; after an error it stays on for the next try.
    if (pinSend_) {
      pinSend_ = false;
      emit changed();
    }
    return;
  }
  showSnack(ui_, t(QStringLiteral("发送失败：{p0}"), {{QStringLiteral("p0"), *error}}));
}

void ComposerModel::togglePinSend() {
  pinSend_ = !pinSend_;
  emit changed();
}

void ComposerModel::toggleEmoji() {
  emojiOpen_ = !emojiOpen_;
  if (emojiOpen_) panelOpen_ = false;
  emit changed();
  emit focusRequested();
}

bool ComposerModel::escape() {
  if (!emojiOpen_) return false;
  toggleEmoji();
  return true;
}

void ComposerModel::chooseBurnTime() {
  if (sends_.chooseBurnTime) startDetached(sends_.chooseBurnTime(), QStringLiteral("burn time"));
}

void ComposerModel::setPinLock() { startDetached(setPinLockNow(), QStringLiteral("PIN seal")); }

QCoro::Task<void> ComposerModel::setPinLockNow() {
  QPointer<ComposerModel> self(this);
  const bool editing = pinLock_.has_value();
  const PinSeal current = pinLock_.value_or(PinSeal{});
  const std::optional<PinSeal> chosen = co_await sheets_.setUpPin(current, editing);
  if (!self || !chosen) co_return;
  // No choice at all left the seal as it was above; a choice with an empty PIN removes it.
  if (chosen->pin.isEmpty()) {
    pinLock_.reset();
  } else {
    pinLock_ = *chosen;
  }
  emit changed();
  emit focusRequested();
}

void ComposerModel::insertEmoji(const QString& emoji, int selectionStart, int selectionEnd) {
  const int size = static_cast<int>(text_.size());
  // The -1 of an unreported selection, or a place beyond the text, turns into a caret at the end.
  // A selection made backwards is put in order: in "abc", 2 to 1 replaces the "b", and the caret
  // lands behind the emoji.
  const bool valid = selectionStart >= 0 && selectionEnd >= 0 && selectionStart <= size && selectionEnd <= size;
  const int from = valid ? std::min(selectionStart, selectionEnd) : size;
  const int to = valid ? std::max(selectionStart, selectionEnd) : size;
  replaceText(QString(text_).replace(from, to - from, emoji), from + static_cast<int>(emoji.size()));
  emit focusRequested();
}

void ComposerModel::deleteBack(int selectionStart, int selectionEnd) {
  const int size = static_cast<int>(text_.size());
  // Unlike in insertEmoji, a place out of range moves to the nearest end of the text.
  const int from = std::clamp(std::min(selectionStart, selectionEnd), 0, size);
  const int to = std::clamp(std::max(selectionStart, selectionEnd), 0, size);
  if (from != to) {
    replaceText(QString(text_).remove(from, to - from), from);
    return;
  }
  if (from == 0) return;
  // One visible character can take several UTF-16 units. With the caret at 5 behind a two-unit
  // emoji, start is 3 and both units go, where removing one would leave half a pair.
  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text_);
  graphemes.setPosition(from);
  const int start = static_cast<int>(graphemes.toPreviousBoundary());
  if (start < 0) return;
  replaceText(QString(text_).remove(start, from - start), start);
}

void ComposerModel::updateChips(double fieldMaxWidth) {
  const QStringList labels = composerChipLabels(burnLabel(), hasPinChip());
  const bool target = chipsGoAbove(text_, fieldMaxWidth, labels, measure_);
  if (target == chipsAbove_) return;
  // Never during a layout: the move lands after the current frame.
  QMetaObject::invokeMethod(
      this,
      [this, target] {
        // Several calls can queue up before the first one runs, so the state is compared again to
        // avoid a needless signal. As this is the context object, Qt drops the call if the
        // composer is destroyed first.
        if (target == chipsAbove_) return;
        chipsAbove_ = target;
        emit changed();
      },
      Qt::QueuedConnection);
}

void ComposerModel::attachTo(DropAreaModel* area) {
  if (area == dropArea_) return;
  // The old area's handler is cleared while dropArea_ and dropRegistration_ still belong to it;
  // both are overwritten below.
  if (dropArea_) dropArea_->clearHandler(dropRegistration_);
  dropArea_ = area;
  if (!area) return;
  QPointer<ComposerModel> self(this);
  dropRegistration_ = area->setHandler([self](QStringList paths) -> QCoro::Task<void> {
    if (self) co_await self->sendPaths(std::move(paths));
  });
}

}  // namespace velaro::app

#include "moc_composer_model.cpp"
