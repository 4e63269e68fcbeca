/*
 * Opens the avatar dialog for a friend or the own account, keeps the choice inside it and writes
 * it to the app state on save. Each model holds either contact_ or account_, and that decides its
 * tiles, faces and the setter used. For the own account the picture tile starts a detached chain:
 * pick a file, read it, crop it, then takePicture. The dialog can go away at each wait, so the
 * chain holds it through a QPointer.
 */
#include "screens/contacts/avatar_picker_model.h"

#include <QPointer>

#include "chat/avatar_map.h"
#include "chat/avatars.h"
#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "screens/contacts/avatar_crop_model.h"
#include "ui/feedback.h"
#include "ui/preset_avatars.h"

namespace velaro::app {
namespace {

QCoro::Task<void> showAvatarPicker(WindowUiHost& ui, AvatarPickerModel* dialog) {
  QCoro::Task<std::optional<QVariant>> showing = ui.show(dialog);
  co_await std::move(showing);
}

// Only the first picture chosen is used; a picker or a file that fails says so.
QCoro::Task<void> pickAndCropAvatar(QPointer<AvatarPickerModel> dialog, WindowUiHost& ui, FilePicker& picker) {
  QByteArray bytes;
  try {
    QCoro::Task<QList<media::PickedMedia>> picking = picker.pick(PickKind::images, false);
    const QList<media::PickedMedia> picked = co_await std::move(picking);
    if (picked.isEmpty() || !dialog) co_return;
    QCoro::Task<QByteArray> reading = picked.front().read();
    bytes = co_await std::move(reading);
  } catch (...) {
    if (dialog) ui.showSnack(AvatarCropModel::failedText(), kSnackDefaultMs);
    co_return;
  }
  // Reading the file may outlast the dialog, and the next step asks the dialog for its form.
  if (!dialog) co_return;
  // The crop takes the form of the picker: a page on the phone.
  QCoro::Task<std::optional<QByteArray>> cropping = showAvatarCrop(ui, std::move(bytes), dialog->sheet());
  const std::optional<QByteArray> jpeg = co_await std::move(cropping);
  if (jpeg && dialog) dialog->takePicture(*jpeg);
}

}  // namespace

// The empty value already means the default avatar, so the picture needs a mark of its own.
// QString keeps its length, so the leading null character does not cut it short.
QString pictureAvatarValue() { return QString(QChar(u'\0')) + QStringLiteral("photo"); }

// contact_ is declared before current_, so the avatar is read from the member after the move; the
// choice starts at the avatar in force.
AvatarPickerModel::AvatarPickerModel(AppState& state, FriendPtr contact, QObject* parent)
    : DialogModel(parent), state_(state), contact_(std::move(contact)), current_(contact_->avatar), picked_(current_) {}

AvatarPickerModel::AvatarPickerModel(AppState& state, AccountPtr account, QObject* parent)
    : DialogModel(parent),
      state_(state),
      account_(std::move(account)),
      current_(account_->avatarImage() ? pictureAvatarValue() : account_->avatar),
      picked_(current_) {}

QString AvatarPickerModel::title() { return t(QStringLiteral("编辑头像")); }
QString AvatarPickerModel::saveLabel() { return t(QStringLiteral("保存")); }
QString AvatarPickerModel::cancelLabel() { return t(QStringLiteral("取消")); }

// A newly cropped picture hides the saved one; a friend's dialog has neither.
std::optional<QByteArray> AvatarPickerModel::shownPicture() const {
  if (newPicture_) return newPicture_;
  return account_ ? account_->avatarImage() : std::nullopt;
}

// The seed and label stay those of the friend or account for every value, so the tiles differ only
// in the preset or picture laid over them.
QVariantMap AvatarPickerModel::faceOf(const QString& value) const {
  if (contact_) {
    const chat::AvatarFace own = chat::friendAvatar(*contact_);
    // The empty value is the friend's own choice, whatever is picked here now.
    if (value.isEmpty()) {
      return avatarMap({own.seed, own.label, contact_->peerAvatar, contact_->peerAvatarImage()});
    }
    return avatarMap({own.seed, own.label, value, std::nullopt});
  }
  const chat::AvatarFace own = chat::accountAvatar(*account_);
  if (value == pictureAvatarValue()) return avatarMap({own.seed, own.label, QString(), shownPicture()});
  return avatarMap({own.seed, own.label, value, std::nullopt});
}

QVariantList AvatarPickerModel::tiles() const {
  QVariantList tiles;
  const auto tile = [&](const QString& value, const QString& tooltip) {
    tiles.append(QVariantMap{{QStringLiteral("value"), value},
                             {QStringLiteral("face"), faceOf(value)},
                             {QStringLiteral("tooltip"), tooltip},
                             {QStringLiteral("isPicture"), value == pictureAvatarValue()},
                             {QStringLiteral("hasPicture"), value == pictureAvatarValue() && shownPicture()},
                             {QStringLiteral("picked"), value == picked_}});
  };
  if (account_) tile(pictureAvatarValue(), t(QStringLiteral("相册")));
  tile(QString(), t(QStringLiteral("默认")));
  for (const QString& preset : presetAvatars()) tile(preset, QString());
  return tiles;
}

// The second case is for an account that already has a picture: a new crop leaves picked_ equal to
// current_, yet there is something to save.
bool AvatarPickerModel::canSave() const {
  return picked_ != current_ || (picked_ == pictureAvatarValue() && newPicture_.has_value());
}

void AvatarPickerModel::pick(const QString& value) {
  if (value == pictureAvatarValue()) {
    // Only a cropped picture makes the picture the choice.
    if (account_) emit pictureWanted();
    return;
  }
  if (value == picked_) return;
  picked_ = value;
  emit pickedChanged();
}

// The signal goes out even when the picture was already the choice, because the preview and the
// tile have to show the new bytes.
void AvatarPickerModel::takePicture(QByteArray jpeg) {
  if (!account_ || !isOpen()) return;
  newPicture_ = std::move(jpeg);
  picked_ = pictureAvatarValue();
  emit pickedChanged();
}

void AvatarPickerModel::save() {
  if (!isOpen() || !canSave()) return;
  // An empty value is saved like a preset. The own picture goes with an empty preset, and the
  // dialog closes only after the state was set.
  if (contact_) {
    state_.setFriendAvatar(contact_, picked_);
  } else if (picked_ == pictureAvatarValue()) {
    state_.setSubAvatar(account_, QString(), shownPicture());
  } else {
    state_.setSubAvatar(account_, picked_);
  }
  finish(true);
}

void WindowFriendAvatarEditor::editAvatar(AccountPtr, FriendPtr contact) {
  auto* dialog = new AvatarPickerModel(state_, std::move(contact));
  // onPhone_ may be empty, and calling an empty std::function throws; it is asked at each opening.
  if (onPhone_ && onPhone_()) dialog->showAsSheet();
  startDetached(showAvatarPicker(ui_, dialog), QStringLiteral("the avatar picker"));
}

void MyAvatarEditor::editAvatar(AccountPtr account) {
  auto* dialog = new AvatarPickerModel(state_, std::move(account));
  if (phone_) dialog->showAsSheet();
  // The dialog is the connection's context, so the connection ends with it. The captured
  // references are bound to the host and the picker themselves, not to this editor.
  QObject::connect(dialog, &AvatarPickerModel::pictureWanted, dialog,
                   [dialog, &ui = ui_, &picker = picker_] {
                     startDetached(pickAndCropAvatar(dialog, ui, picker), QStringLiteral("an avatar picture"));
                   });
  startDetached(showAvatarPicker(ui_, dialog), QStringLiteral("the avatar picker"));
}

}  // namespace velaro::app

#include "moc_avatar_picker_model.cpp"
