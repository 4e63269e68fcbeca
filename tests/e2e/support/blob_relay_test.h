#pragma once

#include <gtest/gtest.h>

#include <QDateTime>

#include "media/blob_client.h"
#include "media/ffmpeg_video_prober.h"
#include "media/file_transfer.h"
#include "media/socket_blob_http.h"
#include "relay_process.h"
#include "runtime/virtual_clock.h"
#include "support/build_paths.h"
#include "support/direct_client.h"
#include "support/qt_await.h"

namespace velaro::app::testing {

// A registered client of a real sorvani-relay on loopback with the blob
// client and file transfer over real HTTPS and the real core. The clock is
// virtual and starts at the real time (the relay checks signed times).
class BlobRelayTest : public ::testing::Test {
 protected:
  explicit BlobRelayTest(relay_client::RelayProcess::Options options = {})
      : relay_(velaro::testing::relayBinary(), std::move(options)),
        endpoint_{QStringLiteral("localhost:%1").arg(relay_.port()), QString::fromStdString(relay_.ca_file().string())},
        clock_(QDateTime::currentMSecsSinceEpoch()),
        client_(endpoint_, clock_, QStringLiteral("blob")),
        http_(endpoint_),
        blobs_(http_, clock_, client_.relayClock, endpoint_.host),
        transfer_(blobs_, prober_) {}

  void SetUp() override {
    velaro::testing::await(client_.createIdentity());
    velaro::testing::await(client_.engine.registration.registerAccount(client_.account));
  }

  relay_client::RelayProcess relay_;
  RelayEndpoint endpoint_;
  VirtualClock clock_;
  DirectClient client_;
  SocketBlobHttp http_;
  BlobClient blobs_;
  FfmpegVideoProber prober_;
  FileTransfer transfer_;
};

}  // namespace velaro::app::testing
