#pragma once

#include "chat_actions/call_launcher.h"
#include "chat_fixture.h"
#include "desktop/chat/chat_pane_model.h"
#include "fake_media_outbox.h"
#include "links/link_fetcher.h"
#include "links/link_meta_cache.h"
#include "recording_viewer.h"
#include "scripted_files.h"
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
    return ChatPaneServices{.state = state(),
                            .clock = clock_,
                            .ui = ui_,
                            .sheets = sheets_,
                            .calls = calls_,
                            .outbox = outbox_,
                            .menus = nullptr,
                            .clipboard = clipboard_,
                            .channels = channels_,
                            .saveDialog = saveDialog_,
                            .devices = nullptr,
                            .browser = browser_,
                            .linkMeta = &linkMeta_,
                            .viewer = &viewer_,
                            .screen = screen_,
                            .locations = &locations_,
                            .cards = &cards_};
  }
  std::unique_ptr<ChatPaneModel> openPane(const FriendPtr& contact, const QString& notice = {}) {
    return std::make_unique<ChatPaneModel>(paneServices(), account_, contact, notice);
  }

  FriendPtr amy_;
  FakeMediaOutbox outbox_{[this] { state().notifyChanged(); }};
  ScriptedUiHost ui_;
  ScriptedSheets sheets_;
  NoCallLauncher calls_;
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
