// Opening a conversation in the desktop pane right after start-up, until its
// first screen is ready. The conversation of 10,000 or 100,000 messages (the
// benchmark's argument) is in the real store with its summary; each
// repetition first loads a new application state from it (not timed), as
// the program has it when the home shows, so the open reads the log's newest
// records itself:
// - ChatOpenModel: the pane's view model (header, pins, unread divider and
//   the message list's first screen) over that state.
// - ChatOpenScreen: the same, then the pane's QML page made from it in an
//   offscreen window and its first frame rendered, so that the delegates of
//   the visible rows exist.
// - CoreOpenPage: the core's opening of the records that the open read
//   (counter "read": how many), the floor of the same work.
// The first open of the run also compiles the pane's QML; it is reported
// apart (cold_ms). Run with TMPDIR=/dev/shm to leave the disk out.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <map>
#include <memory>

#include "bindings/storage.h"
#include "models/base64url.h"
#include "models/message_json.h"
#include "offline_bench_scene.h"
#include "screen_open_bench.h"
#include "screens/bubble/window_message_menu.h"
#include "screens/chat/chat_pane_model.h"
#include "screens/composer/window_chat_sheets.h"
#include "screens/kit/window_ui_host.h"
#include "secret_store/secret_entries.h"
#include "store/file_name_hash.h"
#include "support/build_paths.h"
#include "support/qt_await.h"
#include "support/quick_find.h"

namespace velaro::app {
namespace {

using velaro::testing::await;

constexpr int kUnread = 12;
const QString kIdentity = QStringLiteral("bench");

QByteArray seed() { return QByteArray(64, 7); }

// The bench places no call.
class BenchCallLauncher final : public CallLauncher {
 public:
  void open(calls::CallService&, AccountPtr, FriendPtr, bool) override {}
};

// What an application state needs around it, kept over the repetitions.
struct Surroundings : OfflineSurroundings {
  velaro::testing::FakeSecretStore secrets;

  std::unique_ptr<AppState> make(LocalStore& store) { return OfflineSurroundings::make(secrets, store); }
};

// One identity with one account and a demo friend (nothing goes to a relay
// when the chat opens) whose conversation holds the messages, saved and shut
// down once, so that its log has its summary.
struct SavedChat {
  QTemporaryDir folder;
  Surroundings around;
  QString logPath;
  QString label;
  QByteArray hk;

  explicit SavedChat(int messages) {
    await(around.secrets.write(masterKeyEntry(kIdentity), SecretBytes::copyOf(models::toBase64Url(seed()))));
    LocalStore store(folder.path());
    auto state = around.make(store);
    await(store.openDb(kIdentity, SecretBytes::copyOf(seed())));
    auto identity =
        std::make_shared<models::MasterAccount>(kIdentity, localDbKey({.seed = SecretBytes::copyOf(seed())}));
    const auto [account, peer] = addBenchAccount(*state, identity, true);
    const ConversationPtr conversation = state->conversationWith(account, peer);
    conversation->unread = kUnread;
    QList<models::Json> records;
    for (int m = 0; m < messages; ++m) {
      records.append(models::messageToJson(models::Message(models::Message::Fields{
          .id = QStringLiteral("0190d6c4-8a2b-7c3d-9e4f-%1").arg(100'000'000'000 + m),
          .out = m % 3 == 0,
          .at = models::timeFromMilliseconds(1'750'000'000'000 + qint64{m} * 1000),
          .text = "a message of about the length people type in a chat, number " + QString::number(m)})));
    }
    await(state->flush());
    await(store.rewriteMessages(kIdentity, account->keys.uid, conversation->storeKey(), *conversation->hk, records));
    logPath = store.identityDir(kIdentity) + "/msg_" + fileNameHash(account->keys.uid + "\n" + peer->sid) + ".log";
    label = "msg\n" + account->keys.uid + "\n" + peer->sid;
    hk = conversation->hk->view().toByteArray();
    await(state->shutdown());
  }
};

// A state loaded from the saved chat, as at start-up, and the pane's surroundings.
struct Scene {
  SavedChat& saved;
  std::unique_ptr<LocalStore> store;
  std::unique_ptr<AppState> state;
  VirtualClock uiClock;
  WindowUiHost ui{uiClock};
  WindowChatSheets sheets{ui, [](const AccountPtr&) { return CardInfo{}; }};  // nothing is shared here
  WindowMessageMenu menus{ui};
  BenchCallLauncher calls;
  SystemClipboard clipboard;
  NoHostChannels channels;
  SystemSaveFileDialog saveDialog;
  DesktopUrlLauncher browser;
  QQmlEngine engine;
  QQuickWindow window;
  // Records the last open read from the log.
  qsizetype read = 0;

  explicit Scene(SavedChat& chat) : saved(chat) {
    engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
    WindowUiHost::install(engine, ui);
    window.resize(800, 720);
    window.show();
  }

  // Start-up's state, anew: no message of the chat read yet.
  void prepareOpen() {
    if (state) await(state->shutdown());
    state.reset();
    store = std::make_unique<LocalStore>(saved.folder.path());
    state = saved.around.make(*store);
    await(state->load());
    expectInBench(conversation()->loaded().isEmpty(), "nothing is read at start-up");
  }

  AccountPtr account() const { return state->current(); }
  ConversationPtr conversation() const { return account()->conversations.first(); }

  std::unique_ptr<ChatPaneModel> openModel() {
    const PaneServices services{.state = *state,
                                .clock = saved.around.clock,
                                .ui = ui,
                                .sheets = sheets,
                                .outbox = state->outbox(),
                                .menus = &menus,
                                .clipboard = clipboard,
                                .channels = channels,
                                .saveDialog = saveDialog,
                                .devices = nullptr,
                                .browser = browser,
                                .linkMeta = nullptr};
    auto pane = std::make_unique<ChatPaneModel>(ChatPaneServices{.pane = services, .calls = calls}, account(),
                                                account()->friends.first(), QString());
    expectInBench(pane->messages().rowCount() == MessageListModel::kFirstScreen, "the first screen is loaded");
    expectInBench(pane->firstUnreadId().has_value(), "the divider is placed");
    read = conversation()->loaded().size();
    return pane;
  }

  // The page of the pane, with its first frame drawn.
  std::unique_ptr<QQuickItem> openScreen(ChatPaneModel& pane) {
    auto page = openBenchPage(engine, window, "DesktopChatScreen", "pane", pane);
    expectInBench(velaro::testing::findItem(page.get(), "message-" + conversation()->loaded().last().id()) != nullptr,
                  "the newest row's delegate exists");
    // And the rows reach the list's top: the first screen is whole.
    QQuickItem* list = velaro::testing::findItem(page.get(), "message-list");
    QQuickItem* top = nullptr;
    expectInBench(list != nullptr && QMetaObject::invokeMethod(list, "itemAt", Q_RETURN_ARG(QQuickItem*, top),
                                                               Q_ARG(qreal, list->width() / 2),
                                                               Q_ARG(qreal, list->property("contentY").toReal() + 1)) &&
                      top != nullptr,
                  "the screen is filled with rows");
    return page;
  }
};

SavedChat& saved(int messages) {
  static std::map<int, std::unique_ptr<SavedChat>> made;
  std::unique_ptr<SavedChat>& chat = made[messages];
  if (!chat) chat = std::make_unique<SavedChat>(messages);
  return *chat;
}

// Kept with the benches' scenes, which go before the application does.
Scene& scene(int messages) {
  static std::map<int, Scene*> made;
  Scene*& found = made[messages];
  if (!found) {
    auto opened = std::make_shared<Scene>(saved(messages));
    found = opened.get();
    benchScenes().push_back(std::move(opened));
  }
  return *found;
}

void ChatOpenModel(benchmark::State& state) {
  Scene& opened = scene(static_cast<int>(state.range(0)));
  timeModelOpen(state, opened);
  state.counters["read"] = static_cast<double>(opened.read);
}

void ChatOpenScreen(benchmark::State& state) { timeScreenOpen(state, scene(static_cast<int>(state.range(0)))); }

[[gnu::noinline]] void timedCoreOpenPage(const SavedChat& chat, const QList<QByteArray>& lines) {
  for (const QByteArray& line : lines) {
    benchmark::DoNotOptimize(
        openLocal({.key = SecretBytes::copyOf(chat.hk), .aad = chat.label, .ciphertext = line}));
  }
}

void CoreOpenPage(benchmark::State& state) {
  Scene& opened = scene(static_cast<int>(state.range(0)));
  opened.prepareOpen();
  opened.openModel();
  QFile file(opened.saved.logPath);
  expectInBench(file.open(QIODevice::ReadOnly), "the log exists");
  const QList<QByteArray> all = file.readAll().split('\n');
  // The newest lines, as many as the open read (the last piece is empty).
  QList<QByteArray> lines;
  for (qsizetype i = all.size() - 1 - opened.read; i < all.size() - 1; ++i)
    lines.append(QByteArray::fromBase64(all[i], QByteArray::Base64UrlEncoding));
  for (auto _ : state) timedCoreOpenPage(opened.saved, lines);
  state.counters["read"] = static_cast<double>(lines.size());
}

BENCHMARK(ChatOpenModel)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ChatOpenScreen)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(CoreOpenPage)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velaro::app

int main(int argc, char** argv) { return velaro::app::runScreenBenchmarks(argc, argv); }
