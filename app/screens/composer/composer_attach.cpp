/*
 * Builds the attach menu from the devices and send callbacks the composer was given, and carries
 * out the chosen entry. Most entries start a detached coroutine that asks the user for something,
 * then hands it to a callback in sends_ and the outcome to sent(). The composer can be destroyed
 * during such a wait, so the coroutines hold a QPointer to it and test it before touching members
 * again. Clipboard images go through sendImage() for a confirmation and then through sendPicked()
 * for the size and type checks.
 */
#include <QDateTime>
#include <QFileInfo>
#include <QVariantMap>
#include <exception>

#include "l10n/localisation.h"
#include "media/media_kinds.h"
#include "network/error_text.h"
#include "runtime/detached.h"
#include "screens/composer/composer_model.h"
#include "ui/feedback.h"

// The attach menu behind the add button, picking files, the clipboard, links,
// contacts and places.
namespace velaro::app {
namespace {

QVariantMap entry(const char* key, const char* label, const char* icon, bool alarm = false) {
  return {{QStringLiteral("key"), QString::fromLatin1(key)},
          {QStringLiteral("label"), t(QString::fromUtf8(label))},
          {QStringLiteral("icon"), QString::fromUtf8(icon)},
          {QStringLiteral("destructive"), alarm}};
}

}  // namespace

// Only addresses are kept, so the picker, the clipboard and the clock must outlive the composer.
void ComposerModel::useDevices(ComposerDevices devices) {
  picker_ = &devices.picker;
  clipboard_ = &devices.clipboard;
  clipboardClock_ = &devices.clock;
  voiceChanger_ = devices.voiceChanger;
  sendConfirm_ = devices.sendConfirm;
  camera_ = devices.camera;
}

QVariantList ComposerModel::attachEntries() const {
  QVariantList entries;
  if (picker_) {
    entries.append(entry("media", "照片和视频", "🖼"));
    entries.append(entry("file", "文件", "📄"));
  }
  // Both callbacks are needed, one to compose the link and one to send it; sendLink() does nothing
  // if either is unset.
  if (sends_.composeLink && sends_.link) entries.append(entry("link", "网址", "🔗"));
  if (clipboard_ && sends_.file) entries.append(entry("paste-image", "粘贴图片", "📋"));
  if (voiceChanger_ && sends_.file) entries.append(entry("voice-changer", "变声器", "🎭"));
  if (sends_.contacts) entries.append(entry("contacts", "分享联系人", "👤"));
  if (sends_.pickLocation && sends_.location) entries.append(entry("location", "位置", "📍"));
  if (sends_.favorite) entries.append(entry("favorite", "收藏", "⭐"));
  if (canSeal()) entries.append(entry("pin", "PIN 码", "🔒"));
  if (canChooseBurnTime()) entries.append(entry("burn", "阅后即焚", "🔥", true));
  // Stays listed while pinned sending is on, even if it could not be turned on now, so that it can
  // still be turned off.
  if (canPinSend() || pinSend_) entries.append(entry("pin-send", "置顶发送", pin() ? "📌" : "📍"));
  return entries;
}

QVariantList ComposerModel::fieldMenuEntries() const {
  QVariantList entries;
  // Here the clipboard is read as the menu is built, so the entry appears only with an image
  // present. attachEntries() does not look, which is why pasteImage() has to handle an empty
  // clipboard.
  if (clipboard_ && sends_.file && !clipboard_->image().isEmpty()) entries.append(entry("paste-image", "粘贴图片", "📋"));
  return entries;
}

void ComposerModel::runAttachEntry(const QString& key) {
  // A started task runs only to its first real wait before control returns, so the focus request
  // does not wait for the pick or the send to end.
  runEntry(key);
  emit focusRequested();
}

void ComposerModel::runEntry(const QString& key) {
  const QString what = QStringLiteral("attach ") + key;
  if (key == QLatin1String("media")) {
    startDetached(pickFiles(PickKind::media), what);
  } else if (key == QLatin1String("file")) {
    startDetached(pickFiles(PickKind::any), what);
  } else if (key == QLatin1String("link")) {
    startDetached(sendLink(), what);
  } else if (key == QLatin1String("paste-image")) {
    startDetached(pasteImage(), what);
  } else if (key == QLatin1String("voice-changer")) {
    startDetached(changeVoice(), what);
  } else if (key == QLatin1String("contacts")) {
    startDetached(shareContacts(), what);
  } else if (key == QLatin1String("location")) {
    startDetached(sendLocation(), what);
  } else if (key == QLatin1String("favorite") && sends_.favorite) {
    // Favorites go as they are: pinned sending does not apply.
    startDetached(sends_.favorite(), what);
  } else if (key == QLatin1String("pin")) {
    // "pin" is the PIN code lock; pinning the next messages is "pin-send" below.
    setPinLock();
  } else if (key == QLatin1String("burn")) {
    chooseBurnTime();
  } else if (key == QLatin1String("pin-send")) {
    togglePinSend();
  }
}

// Gives no value when the composer is gone or the picker failed, the failure having been shown. An
// empty pick is still a value and reaches the caller. The caller checks picker_ first.
QCoro::Task<std::optional<QList<media::PickedMedia>>> ComposerModel::pickOrSayWhy(PickKind kind, bool multiple) {
  QPointer<ComposerModel> self(this);
  QList<media::PickedMedia> picked;
  std::exception_ptr failure;
  try {
    picked = co_await picker_->pick(kind, multiple);
  } catch (...) {
    // Kept for later, so that one check of self covers both outcomes before ui_ is used.
    failure = std::current_exception();
  }
  if (!self) co_return std::nullopt;
  if (failure) {
    showSnack(ui_, t(QStringLiteral("无法打开：{p0}"), {{QStringLiteral("p0"), errorText(failure)}}));
    co_return std::nullopt;
  }
  co_return picked;
}

QCoro::Task<void> ComposerModel::takeWithCamera() {
  if (!camera_) co_return;
  QPointer<ComposerModel> self(this);
  bool video = false;
  // With images only there is nothing to choose, so the question of photo or video is skipped.
  if (!imagesOnly()) {
    const std::optional<bool> mode = co_await sheets_.chooseCameraMode();
    if (!mode || !self) co_return;
    video = *mode;
  }
  QList<media::PickedMedia> taken;
  try {
    // Starting the camera is inside the try as well, so an exception from the call or from the
    // wait ends in the same message.
    QCoro::Task<media::PickedMedia> shooting = video ? camera_->recordVideo() : camera_->takePhoto();
    taken.append(co_await std::move(shooting));
  } catch (...) {
    if (self) showSnack(ui_, t(QStringLiteral("无法打开：{p0}"), {{QStringLiteral("p0"), errorText(std::current_exception())}}));
    co_return;
  }
  if (!self) co_return;
  emit blurRequested();
  co_await sendMedia(std::move(taken));
}

QCoro::Task<void> ComposerModel::pickFiles(PickKind kind) {
  if (!picker_) co_return;
  // Only PickKind::any is limited to a single file.
  std::optional<QList<media::PickedMedia>> picked = co_await pickOrSayWhy(kind, kind != PickKind::any);
  if (picked) co_await sendMedia(std::move(*picked));
}

bool ComposerModel::paste(int selectionStart, int selectionEnd) {
  if (!clipboard_) return false;
  startDetached(pasteNow(selectionStart, selectionEnd), QStringLiteral("paste"));
  // True says only that a paste was started; it may still find nothing to insert.
  return true;
}

QCoro::Task<void> ComposerModel::pasteNow(int selectionStart, int selectionEnd) {
  if (!clipboard_) co_return;
  QStringList files;
  for (const QString& path : clipboard_->filePaths()) {
    if (QFileInfo(path).isFile()) files.append(path);  // folders go silently
  }
  // Files win over text, and text over an image, when the clipboard holds several forms. If all
  // its paths are folders, the text is tried next.
  if (!files.isEmpty()) {
    co_await sendPaths(std::move(files));
    co_return;
  }
  const QString text = clipboard_->text();
  if (!text.isEmpty()) {
    // A selection that does not fit the text means appending at the end. With "hello", selection 1
    // to 3 and "XY" pasted, the result is "hXYlo" and the second argument is 3, the end of the
    // inserted part.
    const bool valid = selectionStart >= 0 && selectionStart <= selectionEnd && selectionEnd <= text_.size();
    const int from = valid ? selectionStart : static_cast<int>(text_.size());
    const int to = valid ? selectionEnd : from;
    replaceText(QString(text_).replace(from, to - from, text), from + static_cast<int>(text.size()));
    co_return;
  }
  QByteArray png = clipboard_->image();
  if (!png.isEmpty()) co_await sendImage(std::move(png));
}

QCoro::Task<void> ComposerModel::pasteImage() {
  if (!clipboard_) co_return;
  QByteArray png = clipboard_->image();
  if (png.isEmpty()) {
    showSnack(ui_, t(QStringLiteral("剪贴板里没有图片")));
    co_return;
  }
  co_await sendImage(std::move(png));
}

QCoro::Task<void> ComposerModel::sendImage(QByteArray png) {
  QPointer<ComposerModel> self(this);
  const QString title = t(QStringLiteral("发送这张图片？"));
  bool confirmed = false;
  if (sendConfirm_) {
    confirmed = co_await sendConfirm_->confirmImage(title, png);
  } else {
    ConfirmRequest question{.title = title, .content = {}, .confirmLabel = t(QStringLiteral("发送"))};
    const std::optional<bool> answer = co_await ui_.confirm(std::move(question));
    // A question closed without an answer has no value and counts as a no.
    confirmed = answer == true;
  }
  if (!self) co_return;
  // Focus goes back to the field after a refusal too, so this comes before the check of confirmed.
  emit focusRequested();
  if (!confirmed) co_return;
  // useDevices() sets this clock together with clipboard_, which pasteNow() and pasteImage() have
  // checked before they come here.
  const QString name = QStringLiteral("screenshot-") + QString::number(clipboardClock_->nowMs()) + QStringLiteral(".png");
  const qint64 size = png.size();
  // A lambda coroutine finds its captures in the closure, not in its own frame. sendPicked() takes
  // read by value and so keeps the closure alive until the bytes have arrived.
  std::function<QCoro::Task<QByteArray>()> read = [png]() -> QCoro::Task<QByteArray> { co_return png; };
  co_await sendPicked(name, size, std::move(read));
}

QCoro::Task<void> ComposerModel::sendPicked(QString name, qint64 size, std::function<QCoro::Task<QByteArray>()> read) {
  if (!sends_.file) co_return;
  QPointer<ComposerModel> self(this);
  // Checked on the stated size before read() runs, so an oversized file is never loaded.
  if (size > kMaxFileBytes) {
    showSnack(ui_, t(QStringLiteral("文件不能超过 200 MB")));
    co_return;
  }
  const QString mime = guessMime(name);
  if (const std::optional<QString> refused = sends_.rejectFile ? sends_.rejectFile(mime) : std::nullopt) {
    showSnack(ui_, *refused);
    co_return;
  }
  const QByteArray bytes = co_await read();
  if (!self) co_return;
  // pin() is asked after the bytes are read, so a change of pinned sending during the read still
  // counts. The 0 is the duration.
  const std::optional<QString> error = co_await sends_.file(bytes, name, mime, 0, pin());
  // Called on success as well, with no error in it.
  if (self) sent(error);
}

QCoro::Task<void> ComposerModel::sendLink() {
  if (!sends_.composeLink || !sends_.link) co_return;
  QPointer<ComposerModel> self(this);
  std::optional<chat::LinkCompose> link = co_await sends_.composeLink();
  if (!link || !self) co_return;
  const std::optional<QString> error = co_await sends_.link(std::move(*link), pin());
  if (self) sent(error);
}

QCoro::Task<void> ComposerModel::sendSticker(models::StickerItem item) {
  if (!sends_.stickerBytes || !sends_.sticker) co_return;
  QPointer<ComposerModel> self(this);
  const std::optional<QByteArray> bytes = co_await sends_.stickerBytes(item);
  if (!self) co_return;
  if (!bytes) {
    showSnack(ui_, t(QStringLiteral("表情读取失败")));
    co_return;
  }
  const std::optional<QString> error = co_await sends_.sticker(*bytes, item.mime);
  // Not through sent(): a sticker leaves pinned sending as it was.
  if (error && self) {
    showSnack(ui_, t(QStringLiteral("发送失败：{p0}"), {{QStringLiteral("p0"), *error}}));
  }
}

QCoro::Task<void> ComposerModel::addStickers(QPointer<QObject> asking) {
  if (!picker_ || !sends_.stickerRoom || !sends_.addStickers) co_return;
  // Without an asker the composer stands in. If the asker goes away while the picker is open, the
  // pictures are dropped.
  if (!asking) asking = this;
  // The room is measured before the picker opens: with room for 3, a pick of 5 keeps the first 3.
  const int room = sends_.stickerRoom();
  if (room <= 0) {
    showSnack(ui_, t(QStringLiteral("最多添加 {p0} 个表情"), {{QStringLiteral("p0"), QStringLiteral("300")}}));
    co_return;
  }
  std::optional<QList<media::PickedMedia>> picked = co_await pickOrSayWhy(PickKind::images, true);
  if (!picked || !asking) co_return;
  // Pictures beyond the room are dropped without a word.
  if (picked->size() > room) *picked = picked->first(room);
  co_await sends_.addStickers(std::move(*picked), asking);
}

QCoro::Task<void> ComposerModel::shareContacts() {
  if (!sends_.contacts) co_return;
  QPointer<ComposerModel> self(this);
  const std::optional<QString> error = co_await sends_.contacts(pin());
  if (self) sent(error);
}

// Sets the two halves of sending a place after construction; attachEntries() lists the entry only
// once both are set.
void ComposerModel::offerLocation(decltype(ComposerSends::pickLocation) pick, decltype(ComposerSends::location) send) {
  sends_.pickLocation = std::move(pick);
  sends_.location = std::move(send);
}

QCoro::Task<void> ComposerModel::sendLocation() {
  if (!sends_.pickLocation || !sends_.location) co_return;
  QPointer<ComposerModel> self(this);
  std::optional<LocationInfo> place = co_await sends_.pickLocation();
  // A dismissed picker ends here without a message.
  if (!place || !self) co_return;
  const std::optional<QString> error = co_await sends_.location(std::move(*place), pin());
  if (self) sent(error);
}

}  // namespace velaro::app
