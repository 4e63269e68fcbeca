#pragma once

#include <QQuickItem>
#include <functional>

#include "app/support/scripted_files.h"
#include "chat_actions/call_launcher.h"
#include "chat_fixture.h"
#include "fake_media_outbox.h"
#include "links/link_fetcher.h"
#include "links/link_meta_cache.h"
#include "recording_viewer.h"
#include "screens/chat/chat_pane_model.h"
#include "scripted_sheets.h"
#include "scripted_ui_host.h"

// Messages of a friend for the desktop chat's tests, received through the
// state as the engine hands them over.
namespace velaro::app::testing {

// Addresses are opened nowhere, only noted.
class RecordingBrowser final : public UrlLauncher {
 public:
  QCoro::Task<bool> openExternal(QUrl url) override {
    opened << url.toString();
    co_return true;
  }
  QStringList opened;
};

// Shows no place, only notes the places it was asked to show.
class RecordingLocations final : public LocationViewer {
 public:
  QCoro::Task<void> showLocation(LocationInfo location) override {
    shown << location;
    co_return;
  }
  QList<LocationInfo> shown;
};

// No page answers: previews stay empty.
class NoLinkPages final : public LinkFetcher {
 public:
  QCoro::Task<std::optional<FetchedBody>> fetch(QUrl, qint64) override { co_return std::nullopt; }
};

// A card viewer that only notes the cards it was asked to show.
class RecordingCards final : public ContactCardViewer {
 public:
  struct Shown {
    QString sid;
    bool referable;
  };
  QCoro::Task<void> showCard(AccountPtr, CardInfo card, bool referable) override {
    shown.append({card.sid, referable});
    co_return;
  }
  QList<Shown> shown;
};

// The window's place picker: gives the place it holds, once for each pick.
class HeldPlace final : public LocationChooser {
 public:
  QCoro::Task<std::optional<LocationInfo>> pickLocation() override {
    const std::optional<LocationInfo> answer = place;
    co_return answer;
  }
  std::optional<LocationInfo> place;
};

// What a pane of these tests works with: the fixture's stand-ins, without
// message menus, devices, viewers or a protected screen.
inline PaneServices testPaneServices(AppState& state, Clock& clock, UiHost& ui, ChatSheets& sheets,
                                     media::MediaOutbox& outbox, Clipboard& clipboard, HostChannels& channels,
                                     SaveFileDialog& saveDialog, UrlLauncher& browser, LinkMetaCache* linkMeta) {
  // In the order of the fields: the menus and the devices are none.
  return PaneServices{state, clock, ui, sheets, outbox, nullptr, clipboard, channels, saveDialog, nullptr, browser, linkMeta};
}

class DesktopChatTest : public ChatTest {
 protected:
  DesktopChatTest() {
    peer_->nickname = QStringLiteral("Bob");
    peer_->markChanged();
    amy_ = addFriend(*account_, QStringLiteral("S-amy"));
    amy_->nickname = QStringLiteral("Amy");
    amy_->markChanged();
  }

  // Message n of the friend, sent at the clock's present; in the notice
  // thread when a notice id is given.
  static models::Message fromFriend(int n, const QString& text, qint64 atMs, const QString& notice = {}) {
    return models::Message(
        models::Message::Fields{.id = idOf(n), .at = models::timeFromMilliseconds(atMs), .text = text, .notice = notice});
  }
  void receive(const FriendPtr& from, int n, const QString& text = QStringLiteral("hi"), const QString& notice = {}) {
    clock_.advance(1000);
    await(state().receiveMessage(account_, from, fromFriend(n, text, clock_.nowMs(), notice), false));
  }

  // What a pane works with: the fixture's state, outbox, scripted dialogs and clipboard.
  ChatPaneServices paneServices() {
    PaneServices pane =
        testPaneServices(state(), clock_, ui_, sheets_, outbox_, clipboard_, channels_, saveDialog_, browser_, &linkMeta_);
    pane.viewer = &viewer_;
    pane.screen = screen_;
    pane.locations = &locations_;
    pane.cards = &cards_;
    return ChatPaneServices{.pane = pane, .calls = calls_};
  }
  std::unique_ptr<ChatPaneModel> openPane(const FriendPtr& contact, const QString& notice = {}) {
    return std::make_unique<ChatPaneModel>(paneServices(), account_, contact, notice);
  }

  // A pasted picture waiting as the peer's conversation's only upload.
  void uploadPicture(const QString& id) {
    outbox_.items[account_->keys.uid + "/f:" + peer_->sid] = {{.id = id, .name = "pasted.png", .mime = "image/png",
                                                                .size = 20'000, .aspect = 1.0,
                                                                .state = media::OutboxState::uploading, .progress = 0.5}};
    outbox_.changed();
  }
  // The upload gone and its message n in the conversation, as a sent picture.
  void pictureSent(int n) {
    outbox_.items.remove(account_->keys.uid + "/f:" + peer_->sid);
    models::Message::Fields fields = fromFriend(n, {}, clock_.nowMs()).fields();
    fields.out = true;
    fields.media = MediaInfo{.kind = "image", .url = "blob-pasted", .name = "pasted.png", .mime = "image/png",
                             .width = 200, .height = 200};
    chat()->messages().append(models::Message(fields));
    state().notifyListeners();
  }
  // A broadcast held by the account with one record, sent to Bob and failed
  // for Amy, and a notice thread each: Amy's answer and mine to her, and
  // Bob's answer that burns after reading.
  models::Broadcast holdBroadcast() {
    const auto now = [&] { return models::timeFromMilliseconds(clock_.nowMs()); };
    const models::Broadcast broadcast{.id = "B1", .at = now(), .sids = {peer_->sid, amy_->sid}, .readAt = now()};
    account_->broadcasts.append(broadcast);
    clock_.advance(1000);
    models::MultiSend record{.id = "R1", .broadcast = broadcast.id, .at = now(), .text = "大家好"};
    record.targets = {{.sid = peer_->sid, .status = models::MultiSendStatus::sent},
                      {.sid = amy_->sid, .status = models::MultiSendStatus::failed, .error = "对方已不是好友"}};
    account_->multiSends.prepend(record);
    const auto answer = [&](const FriendPtr& contact, int n, const QString& text, bool out, std::int64_t burnTtl) {
      clock_.advance(1000);
      state().conversationWith(account_, contact)->messages().append(models::Message(models::Message::Fields{
          .id = idOf(n), .out = out, .at = now(), .text = text, .burnTtl = burnTtl, .notice = broadcast.id}));
    };
    answer(amy_, 1, "收到", false, 0);
    answer(amy_, 2, "谢谢你", true, 0);
    answer(peer_, 3, "只看一次", false, 10);
    state().notifyListeners();
    return broadcast;
  }

  // Scrolls the list by half its height a step, each step drawn, to its start
  // (direction -1) or its end (1).
  static void scrollToAnEnd(QQuickItem* list, int direction, const std::function<void()>& frame) {
    for (int step = 0; step < 30; ++step) {
      list->setProperty("contentY", list->property("contentY").toReal() + direction * list->height() / 2);
      frame();
      if (list->property(direction < 0 ? "atYBeginning" : "atYEnd").toBool()) break;
    }
  }

  FriendPtr amy_;
  FakeMediaOutbox outbox_{[this] { state().notifyListeners(); }};
  ScriptedUiHost ui_;
  ScriptedSheets sheets_;
  RecordingCallLauncher calls_;
  MemoryClipboard clipboard_;
  NoHostChannels channels_;
  ScriptedSaveDialog saveDialog_;
  RecordingBrowser browser_;
  SecureScreen* screen_ = nullptr;  // panes protect no screen unless a test gives one
  NoLinkPages linkPages_;
  LinkMetaCache linkMeta_{linkPages_};
  RecordingViewer viewer_;
  RecordingLocations locations_;
  RecordingCards cards_;
};

}  // namespace velaro::app::testing
