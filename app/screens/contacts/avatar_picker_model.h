#pragma once

#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <optional>

#include "group_info/friend_page_seams.h"
#include "screens/composer/composer_devices.h"
#include "screens/kit/dialog_model.h"
#include "screens/kit/window_ui_host.h"
#include "state/app_state.h"

namespace velaro::app {

// The value of the own account's picture in the editor: no preset id can equal it.
QString pictureAvatarValue();

// "编辑头像": which avatar the app shows for a friend (a preset, or the
// friend's own with the empty value), or the own account's avatar (a
// preset, the generated one, or a cropped picture). The choice lives in the
// dialog; "保存" is enabled only while it differs from the avatar in force,
// or a new picture was cropped.
class AvatarPickerModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the dialog layer")
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QVariantMap preview READ preview NOTIFY pickedChanged)
  Q_PROPERTY(QVariantList tiles READ tiles NOTIFY pickedChanged)
  Q_PROPERTY(bool canSave READ canSave NOTIFY pickedChanged)
  Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY textsChanged)
  Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY textsChanged)

 public:
  AvatarPickerModel(AppState& state, FriendPtr contact, QObject* parent = nullptr);
  AvatarPickerModel(AppState& state, AccountPtr account, QObject* parent = nullptr);

  QString kind() const override { return QStringLiteral("avatar-picker"); }
  static QString title();
  static QString saveLabel();
  static QString cancelLabel();
  const QString& current() const { return current_; }
  const QString& picked() const { return picked_; }
  QVariantMap preview() const { return faceOf(picked_); }
  // Each tile: value, face (as ChatAvatar takes it), tooltip, picked; the
  // picture tile (own account only) first, then the default, then the presets.
  QVariantList tiles() const;
  bool canSave() const;

  Q_INVOKABLE void pick(const QString& value);
  // A cropped picture (JPEG bytes) becomes the choice.
  void takePicture(QByteArray jpeg);
  Q_INVOKABLE void save();
  Q_INVOKABLE void cancel() { dismiss(); }

 signals:
  void pickedChanged();
  // The picture tile was tapped: the host picks and crops a picture.
  void pictureWanted();

 private:
  QVariantMap faceOf(const QString& value) const;
  std::optional<QByteArray> shownPicture() const;

  AppState& state_;
  FriendPtr contact_;
  AccountPtr account_;
  QString current_;
  QString picked_;
  std::optional<QByteArray> newPicture_;
};

// Opens the dialog for a friend on the window's UI host, as the phone's
// page while onPhone says so.
class WindowFriendAvatarEditor final : public FriendAvatarEditor {
 public:
  WindowFriendAvatarEditor(AppState& state, WindowUiHost& ui, std::function<bool()> onPhone = {})
      : state_(state), ui_(ui), onPhone_(std::move(onPhone)) {}
  void editAvatar(AccountPtr account, FriendPtr contact) override;

 private:
  AppState& state_;
  WindowUiHost& ui_;
  std::function<bool()> onPhone_;
};

// Opens the dialog for the own account; its picture tile picks a picture
// file and crops it.
class MyAvatarEditor {
 public:
  // On the phone the crop is a page of its own.
  MyAvatarEditor(AppState& state, WindowUiHost& ui, FilePicker& picker, bool phone = false)
      : state_(state), ui_(ui), picker_(picker), phone_(phone) {}
  void editAvatar(AccountPtr account);

 private:
  AppState& state_;
  WindowUiHost& ui_;
  FilePicker& picker_;
  bool phone_;
};

}  // namespace velaro::app
