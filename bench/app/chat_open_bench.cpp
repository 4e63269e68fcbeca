// Opening a conversation of 10,000 messages in the desktop pane, until its
// first screen is ready:
// - ChatOpenModel: the pane's view model (header, pins, unread divider and
//   the message list's first screen) over the application state.
// - ChatOpenScreen: the same, then the pane's QML page made from it in an
//   offscreen window and its first frame rendered, so that the delegates of
//   the visible rows exist.
// The first open of the run also compiles the pane's QML; it is reported
// apart (cold_ms).
#include <benchmark/benchmark.h>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <memory>

#include "offline_bench_scene.h"
#include "screen_open_bench.h"
#include "screens/bubble/window_message_menu.h"
#include "screens/chat/chat_pane_model.h"
#include "screens/composer/window_chat_sheets.h"
#include "screens/kit/window_ui_host.h"
#include "support/build_paths.h"
#include "support/qt_await.h"
#include "support/quick_find.h"

namespace velaro::app {
namespace {

using velaro::testing::await;

constexpr int kMessages = 10'000;
constexpr int kUnread = 12;

// The bench places no call.
class BenchCallLauncher final : public CallLauncher {
 public:
  void open(calls::CallService&, AccountPtr, FriendPtr, bool) override {}
};

// One account with one friend and a conversation of kMessages, in memory.
struct Scene : OfflineAccountScene {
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

  Scene() : OfflineAccountScene(/*demoPeer=*/true) {  // nothing goes to a relay when the chat opens
    const ConversationPtr conversation = state->conversationWith(account, peer);
    for (int m = 0; m < kMessages; ++m) {
      conversation->messages().append(models::Message(models::Message::Fields{
          .id = QStringLiteral("0190d6c4-8a2b-7c3d-9e4f-%1").arg(100'000'000'000 + m),
          .out = m % 3 == 0,
          .at = models::timeFromMilliseconds(1'750'000'000'000 + m * 1000),
          .text = "a message of about the length people type in a chat, number " + QString::number(m)}));
    }
    engine.addImportPath(velaro::testing::hostDataDir() + QStringLiteral("/qml"));
    WindowUiHost::install(engine, ui);
    window.resize(800, 720);
    window.show();
  }

  ConversationPtr conversation() const { return account->conversations.first(); }

  std::unique_ptr<ChatPaneModel> openModel() {
    conversation()->unread = kUnread;
    const PaneServices services{.state = *state,
                                .clock = clock,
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
    auto pane = std::make_unique<ChatPaneModel>(ChatPaneServices{.pane = services, .calls = calls}, account, peer,
                                                QString());
    expectInBench(pane->messages().rowCount() == MessageListModel::kFirstScreen, "the first screen is loaded");
    expectInBench(pane->firstUnreadId().has_value(), "the divider is placed");
    return pane;
  }

  // The page of the pane, with its first frame drawn.
  std::unique_ptr<QQuickItem> openScreen(ChatPaneModel& pane) {
    auto page = openBenchPage(engine, window, "DesktopChatScreen", "pane", pane);
    expectInBench(velaro::testing::findItem(page.get(), "message-" + conversation()->messages().last().id()) != nullptr,
                  "the newest row's delegate exists");
    return page;
  }
};

Scene& scene() { return benchScene<Scene>(); }

void ChatOpenModel(benchmark::State& state) { timeModelOpen(state, scene()); }

void ChatOpenScreen(benchmark::State& state) { timeScreenOpen(state, scene()); }

BENCHMARK(ChatOpenModel)->Unit(benchmark::kMillisecond);
BENCHMARK(ChatOpenScreen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velaro::app

int main(int argc, char** argv) { return velaro::app::runScreenBenchmarks(argc, argv); }
