#pragma once

#include <QObject>
#include <QString>

// The form of a new sub-account: user name, nickname, password twice, note.
namespace velaro::app {

inline constexpr int kMinPasswordLength = 12;

// The message of a user name that cannot be used, empty for a good one.
QString validateUsername(const QString& username);
// The message of a password that is too short, empty for none or a good one.
QString validateSubAccountPassword(const QString& password);

// The five fields and, after validate(), their messages. A message that
// shows is checked again as its fields change, so it goes once they are
// fine (a cleared optional password); none appears before the next
// validate(). Whitespace never enters the user name; the nickname stops at
// 20 characters.
class AccountFields : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY changed)
  Q_PROPERTY(QString nickname READ nickname WRITE setNickname NOTIFY changed)
  Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY changed)
  Q_PROPERTY(QString passwordAgain READ passwordAgain WRITE setPasswordAgain NOTIFY changed)
  Q_PROPERTY(QString note READ note WRITE setNote NOTIFY changed)
  Q_PROPERTY(QString usernameError READ usernameError NOTIFY changed)
  Q_PROPERTY(QString passwordError READ passwordError NOTIFY changed)
  Q_PROPERTY(QString passwordAgainError READ passwordAgainError NOTIFY changed)
  Q_PROPERTY(bool passwordsHidden READ passwordsHidden WRITE setPasswordsHidden NOTIFY changed)

 public:
  explicit AccountFields(QObject* parent = nullptr);

  QString username() const { return username_; }
  void setUsername(const QString& text);
  QString nickname() const { return nickname_; }
  void setNickname(const QString& text);
  QString password() const { return password_; }
  void setPassword(const QString& text);
  QString passwordAgain() const { return passwordAgain_; }
  void setPasswordAgain(const QString& text);
  QString note() const { return note_; }
  void setNote(const QString& text);
  bool passwordsHidden() const { return passwordsHidden_; }
  void setPasswordsHidden(bool hidden);

  QString usernameError() const { return usernameError_; }
  QString passwordError() const { return passwordError_; }
  QString passwordAgainError() const { return passwordAgainError_; }

  // Sets the messages; true when every field is fine.
  bool validate();

 signals:
  void changed();

 private:
  QString passwordAgainMessage() const;
  void refreshShownMessages();

  QString username_, nickname_, password_, passwordAgain_, note_;
  QString usernameError_, passwordError_, passwordAgainError_;
  bool passwordsHidden_ = true;
};

}  // namespace velaro::app
