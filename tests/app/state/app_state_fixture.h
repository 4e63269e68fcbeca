#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

#include "fake_blob_http.h"
#include "fake_transports.h"
#include "app/web/fake_resolver.h"
#include "faulty_file_io.h"
#include "runtime/virtual_clock.h"
#include "services/calls/call_services.h"
#include "media/message_sound.h"
#include "state/app_state.h"
#include "store/local_store.h"
#include "support/qt_await.h"
#include "support/secret_service/fake_secret_store.h"

// An application state over a temporary data folder with the real core, an
// in-memory secret store, a virtual clock and a messenger whose relay never
// answers. The store's file seam can be told to fail; restart() makes a new
// state over the same folder and secrets, as after a restart of the program.
namespace velaro::app::testing {

using velaro::testing::await;

// Records the tones asked for.
class RecordingSound final : public media::MessageSound {
 public:
  struct Incoming {
    IncomingKind kind;
    bool sound;
    bool vibrate;
    bool operator==(const Incoming&) const = default;
  };
  void incoming(IncomingKind kind, bool sound, bool vibrate) override {
    incomings.push_back({kind, sound, vibrate});
  }
  void sent() override {
    ++sentTones;
    if (onSent) onSent();
  }
  void nudged(bool, bool) override {}
  std::vector<Incoming> incomings;
  int sentTones = 0;
  std::function<void()> onSent;
};

// The running call of a call service, as the test sets it.
struct ScriptedCalls {
  std::optional<calls::CallInfo> status;
};

struct ScriptedGroupCalls {
  std::optional<calls::GroupCallInfo> status;
};

class AppStateTest : public ::testing::Test {
 protected:
  AppStateTest();
  ~AppStateTest() override;
  // Before any fixture's destructor: every screen model and fake still stands.
  void TearDown() override;

  AppState& state() { return *state_; }
  // Shuts the state down and loads a new one from the same folder and secrets.
  void restart();
  // A state made, not loaded: for tests of what load does.
  void recreate();
  // The program killed where it stands: the state is left as it is, never
  // shut down nor run again, and a new one loads from the same folder and
  // secrets. Requests it left open stay unanswered.
  void crash();

  // A new identity: its seed in the secret store, its database open, and
  // appended to the state's identities.
  MasterPtr addIdentity(const QString& id);
  // Only the secret-store entry of a new identity (nothing stored yet).
  void addMasterEntry(const QString& id);
  static AccountPtr addAccount(models::MasterAccount& identity, const QString& uid);
  static FriendPtr addFriend(models::SubAccount& account, const QString& sid);
  // Dummy device keys: the account is expected on line, so a resume asks the relay.
  static void giveDummyDeviceKeys(models::SubAccount& account);
  // The saved-state JSON of the identity, straight from its database.
  models::Json storedState(const QString& id);
  // Runs the event loop until the save chain is idle.
  void settle();
  // A message appended to the thread a second after the last, with an id of
  // the engine's form, and written to the thread's log.
  models::Message addLoggedMessage(const AccountPtr& account, const ThreadPtr& thread,
                                   models::Message::Fields fields);
  // Counts the state's notifications from now on; the count outlives the
  // test body, so the notifications of the shutdown land in it too.
  const int& countNotifications();

  // The seed of an identity made by addIdentity or addMasterEntry.
  static QByteArray seedOf(const QString& id);

  QTemporaryDir folder_;
  FaultyFileIo files_;
  velaro::testing::FakeSecretStore secrets_;
  RecordingSound sound_;
  // Set before recreate() or restart(): the one-to-one and the group call.
  ScriptedCalls* oneToOne_ = nullptr;
  ScriptedGroupCalls* groupCall_ = nullptr;
  int micAsks_ = 0;
  // Set before recreate() or restart(): the microphone's answer; yes without one.
  std::function<QCoro::Task<bool>()> micAnswer_;
  // Set before recreate() or restart(): services of the test's own.
  std::function<void(AppServices&)> services_;
  VirtualClock clock_;
  FakeHttpTransport http_;
  FakeWsConnector sockets_;
  FakeBlobHttp blobs_{clock_};
  // Outside web servers: link callbacks and previews.
  FakeBlobHttp web_{clock_};
  FakeResolver resolver_;
  bool online_ = true;
  std::unique_ptr<LocalStore> store_;
  // Those of the states crash() left, closed when the test ends.
  std::vector<std::unique_ptr<LocalStore>> killedStores_;
  std::unique_ptr<AppState> state_;
  int notifications_ = 0;

 private:
  std::unique_ptr<AppState> makeState();
  // Fails the relay requests still open from the first'th on and lets the
  // work waiting for them end while the state that waits still stands: left
  // waiting, that work is never freed, and ended after the state it would
  // resume into is gone.
  void endOpenRequests(std::size_t first);
  // The same, round after round, while the work ended asks again; whether
  // there was any.
  bool endOpenRequestsUntilQuiet();
  // Shuts the state down and destroys it, with nothing of it left waiting.
  void closeState();

  // The first request of the running program; those before are a killed
  // one's, which stay unanswered.
  std::size_t firstLiveRequest_ = 0;
};

}  // namespace velaro::app::testing
