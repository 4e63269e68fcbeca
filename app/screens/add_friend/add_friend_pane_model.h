#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "qr_reading/qr_image_reader.h"
#include "runtime/clock.h"
#include "screens/add_friend/invite_checks.h"
#include "screens/composer/composer_devices.h"
#include "screens/home/home_model.h"
#include "state/app_state.h"
#include "ui/clipboard.h"
#include "ui/ui_host.h"

namespace velaro::app {

struct AddFriendServices {
  AppState& state;
  UiHost& ui;
  Clock& clock;
  HomeModel& home;
  Clipboard& clipboard;
  FilePicker& picker;
  QrImageReader& qrReader;
};

// The add-friend pane: an invite link pasted, typed or read from an image
// is recognised, and the request goes out with an optional greeting. A
// contact-copy code goes to the contact copy instead. A new recognition
// replaces the shown result; a refused one removes it. Owned by its QML
// page; work that resumes after the page went touches nothing.
class AddFriendPaneModel : public QObject {
  Q_OBJECT
  // False for a card's invite with an unsigned username: only its result shows.
  Q_PROPERTY(bool linkInput READ linkInput CONSTANT)
  // The link field; QML reports edits and applies replacements.
  Q_PROPERTY(QString linkText READ linkText WRITE setLinkText NOTIFY linkTextChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY changed)
  Q_PROPERTY(bool resultShown READ resultShown NOTIFY changed)
  // "正在校验…", "对方没有提供用户名", or the inviter's name (then bold).
  Q_PROPERTY(QString headline READ headline NOTIFY changed)
  Q_PROPERTY(bool headlineIsName READ headlineIsName NOTIFY changed)
  // "ID: " and the username under a nickname; empty for none.
  Q_PROPERTY(QString idLine READ idLine NOTIFY changed)
  Q_PROPERTY(QString validity READ validity NOTIFY changed)
  Q_PROPERTY(QString greeting READ greeting WRITE setGreeting NOTIFY greetingChanged)
  Q_PROPERTY(int greetingMax READ greetingMax CONSTANT)

 public:
  static constexpr int kGreetingMax = 100;

  AddFriendPaneModel(AddFriendServices services, AccountPtr account, QString initialLink = {},
                     std::optional<QString> cardUsername = std::nullopt, QObject* parent = nullptr);

  bool linkInput() const { return !cardUsername_; }
  QString linkText() const { return linkText_; }
  void setLinkText(const QString& text);
  bool busy() const { return busy_; }
  bool resultShown() const { return result_.has_value(); }
  QString headline() const;
  bool headlineIsName() const { return usernameDone_ && username_; }
  QString idLine() const;
  QString validity() const;
  QString greeting() const { return greeting_; }
  void setGreeting(const QString& greeting);
  int greetingMax() const { return kGreetingMax; }

  // Enter in the link field and "识别": checks the trimmed text.
  Q_INVOKABLE void check(const QString& text);
  // A code the live camera read: a friend's marks them verified, and the
  // request goes out verified.
  void checkFromCamera(const QString& text);
  // Back to no result and an empty greeting, as before the last check.
  void clearResult();
  Q_INVOKABLE void paste();
  // "打开二维码图片".
  Q_INVOKABLE void fromImage();
  // "发送请求".
  Q_INVOKABLE void send();
  // How a started contact copy shows its progress page, given its key: by
  // default the home opens it; the phone's page gives it its own place.
  void openProgressBy(std::function<void(const QStringList& key)> open) { openProgress_ = std::move(open); }

 signals:
  void changed();
  void linkTextChanged();
  void greetingChanged();
  // The request went out (after its snack).
  void requestSent();
  // A contact-copy code was handled instead of an invite.
  void contactCopyHandled();

 private:
  void startCheck(const QString& text, bool fromCamera);
  QCoro::Task<void> runCheck(QString text, bool fromCamera);
  QCoro::Task<void> watchUsername(int serial, Pending<std::optional<QString>> username);
  QCoro::Task<void> runFromImage();
  QCoro::Task<void> runSend();
  void show(std::optional<ScannedInvite> result);
  void setBusy(bool busy);
  models::Time now() const { return models::timeFromMilliseconds(clock_.nowMs()); }

  AppState& state_;
  UiHost& ui_;
  Clock& clock_;
  QPointer<HomeModel> home_;
  Clipboard& clipboard_;
  FilePicker& picker_;
  QrImageReader& qrReader_;
  AccountPtr account_;
  std::optional<QString> cardUsername_;
  QString linkText_;
  QString greeting_;
  std::optional<ScannedInvite> result_;
  // Which result the username belongs to.
  int resultSerial_ = 0;
  bool usernameDone_ = false;
  std::optional<QString> username_;
  bool busy_ = false;
  std::function<void(const QStringList& key)> openProgress_;
  Timer firstFrame_;
};

}  // namespace velaro::app
