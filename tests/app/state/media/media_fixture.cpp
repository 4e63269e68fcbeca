/*
 * Plays the relay for the media tests and moves virtual time along while they wait. served()
 * encrypts content into relayBlobs_, the handler answers requests from that map, and downloadsOf()
 * counts them afterwards from the recorded requests.
 */
#include "media_fixture.h"

#include <QCoreApplication>

#include "bindings/files.h"
#include "bindings/storage.h"

namespace velaro::app::testing {

MediaTest::MediaTest() {
  // What an earlier test opened, as the start-up would.
  await(sweepAppTemp());
  // The map and the delays are read at each request, so a test can change them between two opens.
  blobs_.handler = [this](const BlobHttpRequest& request) {
    FakeBlobAnswer answer;
    const auto found = relayBlobs_.find(request.url.toString());
    if (request.method != "GET" || found == relayBlobs_.end()) {
      answer.status = 404;
      return answer;
    }
    answer.body = found->second;
    answer.headDelayMs = answerDelayMs_;
    answer.chunkBytes = answerChunkBytes_;
    answer.chunkDelayMs = answerChunkBytes_ > 0 ? 1 : 0;
    return answer;
  };
}

// ct_size is the length of the ciphertext and size that of the plaintext. A new key and number
// each time keep equal contents apart.
MediaInfo MediaTest::served(const QByteArray& plain, const QString& kind, const QString& name) {
  const QByteArray key = randomKey();
  const EncryptedFile sealed = await(encryptFile({.key = key, .plaintext = plain}));
  MediaInfo media;
  media.kind = kind;
  media.url = QStringLiteral("https://relay.invalid/o/blob%1").arg(++nextBlob_);
  media.file_key = key;
  media.ct_sha256 = sealed.ct_sha256;
  media.ct_size = sealed.ct.size();
  media.name = name;
  media.mime = kind == u"image"   ? QStringLiteral("image/jpeg")
               : kind == u"audio" ? QStringLiteral("audio/mp4")
                                  : QStringLiteral("application/octet-stream");
  media.size = plain.size();
  relayBlobs_[media.url] = sealed.ct;
  return media;
}

void MediaTest::runUntil(const std::function<bool()>& condition) {
  // Time moves in steps of 500, up to 3'600'000, and only after 50 rounds of events have not been
  // enough, so work that is ready runs before timers are brought forward.
  for (qint64 spent = 0; !condition() && spent <= 3'600'000; spent += 500) {
    for (int round = 0; round < 50 && !condition(); ++round) QCoreApplication::processEvents();
    if (!condition()) clock_.advance(500);
  }
  ASSERT_TRUE(condition()) << "the condition did not come to hold in virtual time";
}

int MediaTest::downloadsOf(const QString& url) const {
  int count = 0;
  for (const auto& request : blobs_.requests) {
    if (request->request.method == "GET" && request->request.url.toString() == url) ++count;
  }
  return count;
}

}  // namespace velaro::app::testing
