/*
 * Turns link text into a shown invite and sends a request for it. Typed, pasted, image and camera
 * input all pass through startCheck() to runCheck(), which first tries the text as a contact-copy
 * code and otherwise hands the invite check's result to show(). show() then starts a username
 * lookup that completes the headline later. busy_ covers picking an image and sending, not
 * checking. The coroutines hold a QPointer to the pane and test it after awaiting.
 */
#include "screens/add_friend/add_friend_pane_model.h"

#include "l10n/localisation.h"
#include "runtime/detached.h"
#include "screens/add_friend/contact_copy_offer.h"
#include "ui/feedback.h"

namespace velaro::app {

AddFriendPaneModel::AddFriendPaneModel(AddFriendServices services, AccountPtr account, QString initialLink,
                                       std::optional<QString> cardUsername, QObject* parent)
    : QObject(parent),
      state_(services.state),
      ui_(services.ui),
      clock_(services.clock),
      home_(&services.home),
      clipboard_(services.clipboard),
      picker_(services.picker),
      qrReader_(services.qrReader),
      account_(std::move(account)),
      cardUsername_(std::move(cardUsername)),
      linkText_(std::move(initialLink)) {
  if (!linkText_.isEmpty()) {
    // A zero timer fires from the event loop, after construction, so the owner can connect signals
    // and call openProgressBy() first.
    firstFrame_ = clock_.startTimer(0, [this] { check(linkText_); });
  }
}

void AddFriendPaneModel::setLinkText(const QString& text) {
  if (text == linkText_) return;
  linkText_ = text;
  emit linkTextChanged();
}

void AddFriendPaneModel::setGreeting(const QString& greeting) {
  // left() counts UTF-16 units. With 100 already held, a 101st at the end is cut, the value stays
  // the same and no signal goes out.
  const QString limited = greeting.left(kGreetingMax);
  if (limited == greeting_) return;
  greeting_ = limited;
  emit greetingChanged();
}

QString AddFriendPaneModel::headline() const {
  if (!result_) return {};
  if (!usernameDone_) return t(QStringLiteral("正在校验…"));
  if (!username_) return t(QStringLiteral("对方没有提供用户名"));
  // The argument *username_ is evaluated even when n is set, so an absent username has to be ruled
  // out first.
  return result_->link.n.value_or(*username_);
}

QString AddFriendPaneModel::idLine() const {
  // Without n the headline already is the username, so it isn't repeated here.
  if (!result_ || !usernameDone_ || !username_ || !result_->link.n) return {};
  return QStringLiteral("ID: ") + *username_;
}

QString AddFriendPaneModel::validity() const { return result_ ? inviteValidity(result_->link.e, now()) : QString(); }

void AddFriendPaneModel::check(const QString& text) { startCheck(text, false); }

void AddFriendPaneModel::checkFromCamera(const QString& text) { startCheck(text, true); }

void AddFriendPaneModel::startCheck(const QString& text, bool fromCamera) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return;
  startDetached(runCheck(trimmed, fromCamera), QStringLiteral("add-friend check"));
}

void AddFriendPaneModel::clearResult() {
  setGreeting({});
  // show() also raises resultSerial_, which discards a lookup still running for the removed
  // result.
  if (result_) show(std::nullopt);
}

QCoro::Task<void> AddFriendPaneModel::runCheck(QString text, bool fromCamera) {
  const QPointer<AddFriendPaneModel> self(this);
  const QPointer<HomeModel> home = home_;
  const QStringList progress{QStringLiteral("contact-copy-progress"), account_->keys.uid};
  // A copy of the opener: opening may take this pane away.
  QCoro::Task<bool> copying =
      handleContactCopyCode(state_, ui_, this, account_, text, [home, progress, open = openProgress_] {
        if (open) {
          open(progress);
        } else if (home) {
          home->open(progress);
        }
      });
  const bool copyCode = co_await std::move(copying);
  if (!self) co_return;
  if (copyCode) {
    emit contactCopyHandled();
    co_return;
  }
  show(checkInviteLink(state_, ui_, account_, text, cardUsername_, fromCamera, now()));
}

void AddFriendPaneModel::show(std::optional<ScannedInvite> result) {
  result_ = std::move(result);
  ++resultSerial_;
  usernameDone_ = false;
  username_.reset();
  // Started after the resets above: a lookup that is already settled may finish at once, and they
  // would wipe its answer.
  if (result_) startDetached(watchUsername(resultSerial_, result_->username), QStringLiteral("add-friend username"));
  emit changed();
}

QCoro::Task<void> AddFriendPaneModel::watchUsername(int serial, Pending<std::optional<QString>> username) {
  const QPointer<AddFriendPaneModel> self(this);
  std::optional<QString> found;
  try {
    found = co_await username.result();
  } catch (...) {
    found.reset();
  }
  // Two quick checks get serials 1 and 2; the answer for 1 then finds resultSerial_ at 2 and is
  // dropped instead of naming the wrong inviter.
  if (!self || serial != resultSerial_) co_return;
  usernameDone_ = true;
  username_ = std::move(found);
  emit changed();
}

void AddFriendPaneModel::paste() {
  const QString text = clipboard_.text().trimmed();
  if (text.isEmpty()) return;
  setLinkText(text);
  check(text);
}

void AddFriendPaneModel::fromImage() {
  if (busy_) return;
  startDetached(runFromImage(), QStringLiteral("add-friend image"));
}

QCoro::Task<void> AddFriendPaneModel::runFromImage() {
  const QPointer<AddFriendPaneModel> self(this);
  setBusy(true);
  QList<media::PickedMedia> picked;
  std::optional<QString> code;
  bool unreadable = false;
  try {
    QCoro::Task<QList<media::PickedMedia>> picking = picker_.pick(PickKind::images, false);
    picked = co_await std::move(picking);
    // The pane may go while the picker is open, and qrReader_ is reached through it. An empty
    // pick, or one without a path, reads nothing and shows no snack.
    if (self && !picked.isEmpty() && !picked.front().path.isEmpty()) {
      QCoro::Task<std::optional<QString>> reading = qrReader_.firstCode(picked.front().path);
      code = co_await std::move(reading);
    }
  } catch (...) {
    unreadable = true;
  }
  if (!self) co_return;
  if (unreadable) {
    showSnack(ui_, t(QStringLiteral("无法识别这张图片，请换一张试试")));
  } else if (!picked.isEmpty() && !picked.front().path.isEmpty()) {
    const QString text = code.value_or(QString()).trimmed();
    if (text.isEmpty()) {
      showSnack(ui_, t(QStringLiteral("图片里没有找到二维码")));
    } else {
      setLinkText(text);
      check(text);
    }
  }
  setBusy(false);
}

void AddFriendPaneModel::send() {
  // runSend() dereferences result_, so a result is required before it starts.
  if (busy_ || !result_) return;
  startDetached(runSend(), QStringLiteral("add-friend send"));
}

QCoro::Task<void> AddFriendPaneModel::runSend() {
  const QPointer<AddFriendPaneModel> self(this);
  setBusy(true);
  QCoro::Task<bool> sending = sendInviteRequest(state_, ui_, this, account_, *result_, greeting_);
  const bool sent = co_await std::move(sending);
  if (!self) co_return;
  setBusy(false);
  // An unsent request leaves the result and greeting in place for another try.
  if (!sent) co_return;
  showSnack(ui_, t(QStringLiteral("好友请求已发送，对方同意后会出现在联系人里")));
  emit requestSent();
  // A handler of requestSent may destroy the pane, so self is tested again before home_ is read.
  if (self && home_) home_->close();
}

void AddFriendPaneModel::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  emit changed();
}

}  // namespace velaro::app

#include "moc_add_friend_pane_model.cpp"
