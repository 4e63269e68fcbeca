#pragma once

#include <cstdlib>
#include <iostream>
#include <memory>
#include <utility>

#include "app/support/no_message_sound.h"
#include "fake_blob_http.h"
#include "fake_transports.h"
#include "runtime/virtual_clock.h"
#include "state/app_state.h"
#include "store/local_store.h"

// An application state of the benchmarks, which reaches no relay, and the
// account it is shown with.
namespace velaro::app {

inline void expectInBench(bool condition, const char* what) {
  if (!condition) {
    std::cerr << "benchmark check failed: " << what << "\n";
    std::abort();
  }
}

// What an application state needs around it: the clock and transports that
// go nowhere.
struct OfflineSurroundings {
  VirtualClock clock;
  testing::FakeHttpTransport http;
  testing::FakeWsConnector sockets;
  testing::FakeBlobHttp blobs{clock};
  media::NoMessageSound sound;

  std::unique_ptr<AppState> make(SecretStore& secrets, LocalStore& store, AppServices services = {}) {
    return std::make_unique<AppState>(secrets, sound, store,
                                      AppStateOptions{.clock = clock,
                                                      .http = http,
                                                      .sockets = sockets,
                                                      .blobs = blobs,
                                                      .relayHost = QStringLiteral("relay.invalid"),
                                                      .underTest = false,
                                                      .hasNetwork = {},
                                                      .micPermission = {},
                                                      .services = std::move(services)});
  }
};

struct BenchAccount {
  AccountPtr account;
  FriendPtr peer;
};

// One account of the identity with one friend, the state's current one. A
// demo friend sends nothing to a relay.
inline BenchAccount addBenchAccount(AppState& state, const std::shared_ptr<models::MasterAccount>& identity,
                                    bool demoPeer) {
  auto account = std::make_shared<models::SubAccount>(
      SubAccountKeys{.sid = "sid-me", .uid = "uid-me", .username = "me", .ik_pub = QByteArray(32, 's'), .ik_seed = {}},
      *identity);
  identity->subs.append(account);
  auto peer = std::make_shared<models::Friend>(QStringLiteral("sid-friend"));
  peer->nickname = QStringLiteral("Friend");
  peer->demo = demoPeer;
  account->friends.append(peer);
  state.holdIdentity(identity);
  state.setMaster(identity);
  state.setCurrent(account);
  return {account, peer};
}

}  // namespace velaro::app
