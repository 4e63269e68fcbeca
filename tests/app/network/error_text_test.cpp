/*
 * Checks how a caught failure becomes the text or the translation key a user is shown, and how the
 * online flag changes the network text. Failures are built as exception_ptr values and passed to
 * errorText or errorKey, with the expected text beside them in a table. The online flag and the
 * current language are global to the process, so a test that changes one must put it back before
 * the next test runs.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <stdexcept>

#include "l10n/localisation.h"
#include "models/json_error.h"
#include "network/error_text.h"
#include "network/network_status.h"
#include "network/storage_failure.h"
#include "network/transport_errors.h"
#include "relay_client/relay_exception.h"
#include "runtime/errors.h"

namespace velaro::app {
namespace VELARO_FILE_SCOPE {

// Keeps the static type E inside the pointer, so the code under test can tell the kinds apart when
// it rethrows.
template <class E>
std::exception_ptr failure(E error) {
  return std::make_exception_ptr(std::move(error));
}

// Uses a real filesystem_error from a path that does not exist, so the expected text is the
// system's own message without the path or the function name around it.
std::exception_ptr fileFailure() {
  try {
    (void)std::filesystem::file_size("/nonexistent/velaro-file");
  } catch (...) {
    return std::current_exception();
  }
  return {};
}

// Restores the online flag a test changed.
class OfflineForTheTest {
 public:
  OfflineForTheTest() { NetworkStatus::instance().setOnline(false); }
  // Runs when the test's scope ends, also after a failed assertion, so later tests find the flag
  // online again.
  ~OfflineForTheTest() { NetworkStatus::instance().setOnline(true); }
};

TEST(ErrorText, EachKindOfFailureShowsItsText) {
  const QString network = t("网络连接失败，请稍后再试");
  // A null pointer gives an empty text. A relay failure shows its message and falls back to its
  // code when the message is empty. "FormatException: " and "Error: " are cut off, while "plain
  // words: " is kept, so a colon alone does not make a prefix. The PersistException row hides its
  // cause in a nested exception_ptr, so the text must be searched inside it too.
  const struct {
    const char* name;
    std::exception_ptr failure;
    QString text;
  } cases[] = {
      {"none", {}, ""},
      {"no network", failure(NoNetworkException("请先连接网络")), network},
      {"socket", failure(SocketException("Connection refused")), network},
      {"time-out", failure(TimeoutException("GET /v1/x", 15'000)), network},
      {"text that looks like a network failure",
       failure(std::runtime_error("ClientException: Failed host lookup: 'relay'")), network},
      {"state error", failure(StateError("对方已不是好友")), "对方已不是好友"},
      {"argument", failure(std::invalid_argument("the name is empty")), "the name is empty"},
      {"relay with message", failure(RelayException(409, "conflict", "old epoch")), "old epoch"},
      {"relay without message", failure(RelayException(502, "http_502", "")), "http_502"},
      {"file", fileFailure(), "No such file or directory"},
      {"json", failure(nlohmann::json::parse_error::create(101, 1, "bad", nullptr)), t("格式不对")},
      {"model json", failure(models::JsonError(models::JsonError::Kind::type, "not a text")), t("格式不对")},
      {"core", failure(CoreException("密钥不对")), "密钥不对"},
      {"exception prefix", failure(std::runtime_error("FormatException: unexpected end")), "unexpected end"},
      {"error prefix", failure(std::runtime_error("Error: disk full")), "disk full"},
      {"no prefix", failure(std::runtime_error("plain words: kept")), "plain words: kept"},
      // The engine's and the system's English texts of a full or read-only disk are never shown.
      {"database full", failure(CoreException("database or disk is full")), storageFullText()},
      {"database read-only", failure(CoreException("attempt to write a readonly database")), storageFullText()},
      {"a save of a full disk",
       failure(PersistException(failure(std::runtime_error("write /d/x.tmp: No space left on device")))),
       storageFullText()},
      {"read-only folder", failure(std::runtime_error("append to /d/log: Read-only file system")), storageFullText()},
  };
  for (const auto& c : cases) EXPECT_EQ(errorText(c.failure), c.text) << c.name;
}

// A record that shows a failure later keeps its key, so that it follows a
// change of language; a failure without one keeps its own text.
TEST(ErrorText, AKeyIsTheTextBeforeItsTranslation) {
  // With the default language a key and its text could be equal, which would hide a mix-up of the
  // two. The checks below do not abort the test, so the reset at its end is reached.
  setCurrentLang(Lang::en);
  const struct {
    const char* name;
    std::exception_ptr failure;
    QString key;
  } cases[] = {
      {"none", {}, ""},
      {"no network", failure(NoNetworkException("请先连接网络")), "网络连接失败，请稍后再试"},
      {"refusal with its key", failure(refusal("对方的密钥还没到")), "对方的密钥还没到"},
      {"refusal without one", failure(StateError("not now")), "not now"},
      {"json", failure(models::JsonError(models::JsonError::Kind::type, "not a text")), "格式不对"},
      {"database full", failure(CoreException("database or disk is full")), storageFullKey()},
      {"relay", failure(RelayException(409, "conflict", "old epoch")), "old epoch"},
      {"plain", failure(std::runtime_error("plain words: kept")), "plain words: kept"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorKey(c.failure), c.key) << c.name;
    // Ties the two functions together: translating the key must give exactly the text errorText
    // shows, also for texts that have no translation and come back unchanged.
    EXPECT_EQ(errorText(c.failure), t(c.key)) << c.name << ": the text shown is the key's";
  }
  // Guards the test itself: if the English texts were not loaded, key and text would be the same
  // and the checks above would prove little.
  EXPECT_NE(t("对方的密钥还没到"), "对方的密钥还没到") << "the fixture shows translated texts";
  setCurrentLang(Lang::hans);
}

TEST(ErrorText, TheNetworkTextFollowsTheOnlineFlag) {
  EXPECT_TRUE(NetworkStatus::instance().online());  // before any report
  EXPECT_EQ(networkErrorText(), t("网络连接失败，请稍后再试"));
  // Declared only after the online checks, because its constructor switches the flag at once. The
  // same kind of failure then gives the other text.
  OfflineForTheTest offline;
  EXPECT_EQ(errorText(failure(SocketException("Connection reset"))), t("网络发送失败"));
}

TEST(ErrorText, FriendlyMessageCollapsesTextsWithANetworkFailure) {
  const QString offline = t("网络发送失败");
  EXPECT_EQ(friendlyMessage(offline), offline);
  // The whole text is replaced, including the words before the network message, so the user does
  // not read both.
  EXPECT_EQ(friendlyMessage("发送失败：" + offline), offline);
  EXPECT_EQ(friendlyMessage("SocketException: Connection reset by peer"), t("网络连接失败，请稍后再试"));
  EXPECT_EQ(friendlyMessage("对方已不是好友"), "对方已不是好友");
  EXPECT_TRUE(looksLikeNetworkError("x Network is unreachable"));
  EXPECT_FALSE(looksLikeNetworkError("socketexception"));  // the pattern is case-sensitive
}

TEST(NetworkStatus, ListenersHearEachChangeOnce) {
  NetworkStatus& status = NetworkStatus::instance();
  std::vector<bool> heard;
  const int id = status.addListener([&](bool online) { heard.push_back(online); });
  // The flag is already true, so this is not a change and must not be heard. The repeated false
  // below is swallowed in the same way, which leaves one false and one true.
  status.setOnline(true);
  status.setOnline(false);
  status.setOnline(false);
  status.setOnline(true);
  status.removeListener(id);
  // The listener is gone by now, so these two changes must not be recorded; the last one also
  // leaves the flag online for other tests.
  status.setOnline(false);
  status.setOnline(true);
  EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

TEST(NetworkStatus, StartsOnceFromItsSource) {
  struct Source final : ConnectivitySource {
    // Counts through a reference because ownership of the source passes to start, and the test
    // cannot ask the object afterwards.
    explicit Source(int& count) : watches(count) {}
    void watch(std::function<void(bool)> report) override {
      ++watches;
      // Reports from inside watch, so the flag is already false when start returns.
      report(false);
    }
    int& watches;
  };
  int watches = 0;
  NetworkStatus& status = NetworkStatus::instance();
  status.start(std::make_unique<Source>(watches));
  // A second start must leave its source unwatched, so the count stays at 1.
  status.start(std::make_unique<Source>(watches));
  EXPECT_EQ(watches, 1);
  EXPECT_FALSE(status.online());
  status.setOnline(true);
}

}  // namespace
}  // namespace velaro::app
