#include "mobile/add_friend/add_friend_screen_model.h"

#include <QPointer>
#include <QVideoSink>

#include "invites/contact_copy_code.h"
#include "runtime/detached.h"

namespace velaro::app {

AddFriendScreenModel::AddFriendScreenModel(AddFriendServices services, QrCameraScanner& scanner, AccountPtr account,
                                           QString initialLink, std::optional<QString> cardUsername,
                                           QObject* parent)
    : QObject(parent),
      clock_(services.clock),
      scanner_(scanner),
      invite_(services, std::move(account), initialLink, std::move(cardUsername), this) {
  connect(&scanner_, &QrCameraScanner::detected, this, &AddFriendScreenModel::detect);
  connect(&scanner_, &QrCameraScanner::failed, this, &AddFriendScreenModel::scannerBrokeOff);
  // A recognised invite stops the camera until the next rescan.
  connect(&invite_, &AddFriendPaneModel::changed, this, [this] {
    if (invite_.resultShown() && cameraOn_) scanner_.stop();
  });
  // After the contact copy's question the camera reads again, the same code too.
  connect(&invite_, &AddFriendPaneModel::contactCopyHandled, this, [this] {
    lastScanned_.clear();
    if (cameraOn_ && !invite_.resultShown()) startScannerNextFrame();
  });
  if (initialLink.isEmpty()) startDetached(openIfAuthorized(), QStringLiteral("add-friend camera"));
}

AddFriendScreenModel::~AddFriendScreenModel() {
  scanner_.showPreview(nullptr);
  if (cameraOn_) scanner_.stop();
}

void AddFriendScreenModel::showPreview(QObject* videoSink) { scanner_.showPreview(qobject_cast<QVideoSink*>(videoSink)); }

QCoro::Task<void> AddFriendScreenModel::openIfAuthorized() {
  const QPointer<AddFriendScreenModel> self(this);
  QCoro::Task<bool> asking = scanner_.authorized();
  const bool authorized = co_await std::move(asking);
  if (self && authorized && !cameraOn_) openCamera();
}

void AddFriendScreenModel::openCamera() {
  if (cameraOn_ || invite_.resultShown()) return;
  cameraOn_ = true;
  emit changed();
  startScannerNextFrame();
}

// After the frame that shows the preview.
void AddFriendScreenModel::startScannerNextFrame() {
  nextFrame_ = clock_.startTimer(0, [this] { startDetached(runScanner(), QStringLiteral("add-friend scanner")); });
}

QCoro::Task<void> AddFriendScreenModel::runScanner() {
  const QPointer<AddFriendScreenModel> self(this);
  QCoro::Task<bool> starting = scanner_.start();
  const bool started = co_await std::move(starting);
  if (!self || started == !scannerFailed_) co_return;
  scannerFailed_ = !started;
  emit changed();
}

void AddFriendScreenModel::scannerBrokeOff() {
  if (!cameraOn_ || scannerFailed_) return;
  scannerFailed_ = true;
  emit changed();
}

void AddFriendScreenModel::detect(const QString& raw) {
  const QString text = raw.trimmed();
  if (text.isEmpty() || text == lastScanned_ || invite_.resultShown()) return;
  lastScanned_ = text;
  // A contact-copy code leads to its question: the camera rests meanwhile.
  if (invites::parseContactCopyCode(text)) scanner_.stop();
  invite_.checkFromCamera(text);
}

void AddFriendScreenModel::rescan() {
  if (rescanBarred() || invite_.busy() || !invite_.resultShown()) return;
  lastScanned_.clear();
  invite_.clearResult();
  if (cameraOn_) startScannerNextFrame();
}

}  // namespace velaro::app

#include "moc_add_friend_screen_model.cpp"
