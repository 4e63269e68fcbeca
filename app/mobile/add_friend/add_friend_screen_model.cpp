/*
 * Joins the camera session to the invite model: text the camera reads goes through detect() into
 * the invite check, and a recognised invite pauses the camera. rescan() drops the result and lets
 * the camera read again. The last text read is remembered, so that a code resting in view is not
 * checked over and over.
 */
#include "mobile/add_friend/add_friend_screen_model.h"

#include <QPointer>

#include "invites/contact_copy_code.h"
#include "runtime/detached.h"
#include "screens/home/mobile_page_stack.h"

namespace velaro::app {

AddFriendScreenModel::AddFriendScreenModel(AddFriendServices services, QrCameraScanner& scanner, AccountPtr account,
                                           QString initialLink, std::optional<QString> cardUsername,
                                           QObject* parent)
    : QObject(parent),
      scan_(scanner, services.clock),
      invite_(services, std::move(account), initialLink, std::move(cardUsername), this) {
  connect(&scan_, &QrScanSession::changed, this, &AddFriendScreenModel::changed);
  connect(&scan_, &QrScanSession::detected, this, &AddFriendScreenModel::detect);
  // A recognised invite stops the camera until the next rescan.
  connect(&invite_, &AddFriendPaneModel::changed, this, [this] {
    if (invite_.resultShown() && scan_.cameraOn()) scan_.pause();
  });
  // After the contact copy's question the camera reads again, the same code too.
  connect(&invite_, &AddFriendPaneModel::contactCopyHandled, this, [this] {
    // Without this, detect() would take the code still in view for a repeat and ignore it.
    lastScanned_.clear();
    if (!invite_.resultShown()) scan_.resume();
  });
  // The copy's progress takes this page's place.
  invite_.openProgressBy([](const QStringList& key) { mobilePages().push(key, true); });
  // A page opened with a link already has something to check, so the camera is not started by
  // itself.
  if (initialLink.isEmpty()) startDetached(openIfAuthorized(), QStringLiteral("add-friend camera"));
}

void AddFriendScreenModel::showPreview(QObject* videoSink) { scan_.showPreview(videoSink); }

QCoro::Task<void> AddFriendScreenModel::openIfAuthorized() {
  // The page may be closed while the permission is being looked up, so it is tested before the
  // camera opens.
  const QPointer<AddFriendScreenModel> self(this);
  QCoro::Task<bool> asking = scan_.authorized();
  const bool authorized = co_await std::move(asking);
  if (self && authorized) openCamera();
}

void AddFriendScreenModel::openCamera() {
  if (invite_.resultShown()) return;
  scan_.open();
}

void AddFriendScreenModel::detect(const QString& raw) {
  const QString text = raw.trimmed();
  if (text.isEmpty() || text == lastScanned_ || invite_.resultShown()) return;
  // Remembered before the outcome is known, so a refused code is not sent again from the following
  // frames.
  lastScanned_ = text;
  // A contact-copy code leads to its question: the camera rests meanwhile.
  if (invites::parseContactCopyCode(text)) scan_.pause();
  invite_.checkFromCamera(text);
}

void AddFriendScreenModel::rescan() {
  if (rescanBarred() || invite_.busy() || !invite_.resultShown()) return;
  lastScanned_.clear();
  // Cleared before the camera resumes, because detect() drops whatever it reads while a result is
  // shown.
  invite_.clearResult();
  scan_.resume();
}

}  // namespace velaro::app

#include "moc_add_friend_screen_model.cpp"
