/*
 * Implements the moments port interface on top of one AppState, so that the services depend on the
 * interface and not on the state itself.
 */
#pragma once

#include "services/moments/moment_ports.h"

// The moment and feed services' ports over the application state: its store,
// file transfer, 1:1 engine and blob cache.
namespace velaro::app {

// A forward declaration is enough, since only a reference is held here; the source file includes
// the full type.
class AppState;

class StateMomentPorts : public moments::MomentPorts {
 public:
  explicit StateMomentPorts(AppState& state) : state_(state) {}

  LocalStore& store() override;
  StoreWriteNote writeNote() override;
  void notify() override;
  QCoro::Task<MediaInfo> upload(AccountPtr account, QByteArray bytes, QString mime, QString name,
                                UploadOptions options) override;
  QCoro::Task<BlobUpload> reupload(AccountPtr account, QByteArray ct, QByteArray ctSha256, qint64 plainSize) override;
  QCoro::Task<QByteArray> openBlob(MediaInfo media) override;
  QCoro::Task<void> deleteBlob(AccountPtr account, QString url) override;
  QCoro::Task<void> sendSystem(AccountPtr account, FriendPtr contact, QString kind, QByteArray payload) override;
  QCoro::Task<void> requireNetwork() override;
  QCoro::Task<bool> isCellular() override;
  QCoro::Task<bool> hasMedia(AccountPtr account, MediaInfo media) override;
  QCoro::Task<QByteArray> openMedia(AccountPtr account, MediaInfo media) override;
  QCoro::Task<void> deleteCachedBlobAt(AccountPtr account, QString url) override;

 protected:
  // Not owned: the state must outlive this object and the tasks it hands out. Protected, so a
  // derived class can reach the same state.
  AppState& state_;
};

}  // namespace velaro::app
