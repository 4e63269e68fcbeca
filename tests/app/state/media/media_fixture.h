#pragma once

#include <QByteArray>
#include <QString>
#include <map>

#include "chat/chat_fixture.h"
#include "drive.h"
#include "store/private_temp.h"

// A chat whose relay serves blobs from memory: each blob is real ciphertext
// of the core's file cipher, so opening it runs the real checks.
namespace velaro::app::testing {

class MediaTest : public ChatTest {
 protected:
  MediaTest();

  // A blob the relay serves: the plaintext sealed under a fresh key.
  MediaInfo served(const QByteArray& plain, const QString& kind = QStringLiteral("image"),
                   const QString& name = QStringLiteral("photo.jpg"));
  // The GET requests the relay saw for the URL.
  int downloadsOf(const QString& url) const;
  QString cachePath(const MediaInfo& media) const { return store_->blobPath("m1", media.url); }
  // Where opened attachments are decrypted to.
  static QString mediaTempDir() { return appTempDirectoryPath() + QStringLiteral("/media"); }

  // Runs the event loop, moving the virtual clock on whenever it idles,
  // until the condition holds.
  void runUntil(const std::function<bool()>& condition);
  template <class T>
  T run(QCoro::Task<T> task) {
    return drive(std::move(task), clock_);
  }

  std::map<QString, QByteArray> relayBlobs_;
  // Before each download's answer, in virtual time.
  qint64 answerDelayMs_ = 0;
  // The size of the pieces in which a download's body arrives; 0: whole.
  qsizetype answerChunkBytes_ = 0;

 private:
  int nextBlob_ = 0;
};

}  // namespace velaro::app::testing
