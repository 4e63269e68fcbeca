#pragma once

#include <QDateTime>
#include <memory>
#include <stdexcept>

#include "../scripted_ui_host.h"
#include "app/support/scripted_files.h"
#include "chat_fixture.h"
#include "invites/invite_link.h"
#include "screens/add_friend/add_friend_pane_model.h"
#include "screens/home/home_model.h"

// One account with a friend, the add-friend pane's devices scripted, and
// invites of other people made at the clock's present.
namespace velaro::app::testing {

constexpr qint64 kMinuteMs = 60'000;
constexpr qint64 kHourMs = 60 * kMinuteMs;
constexpr qint64 kDayMs = 24 * kHourMs;

// Picks the set path, nothing when none is set, or fails.
class OneImagePicker final : public FilePicker {
 public:
  QCoro::Task<QList<media::PickedMedia>> pick(PickKind kind, bool) override {
    asked = kind;
    if (fail) throw std::runtime_error("no portal");
    QList<media::PickedMedia> picked;
    if (path) picked.append({.name = QStringLiteral("qr.png"), .mime = {}, .size = 1, .path = *path, .read = {}});
    co_return picked;
  }
  std::optional<PickKind> asked;
  std::optional<QString> path;
  bool fail = false;
};

// Answers with the set code, or cannot read the image.
class ScriptedQrReader final : public QrImageReader {
 public:
  QCoro::Task<std::optional<QString>> firstCode(QString path) override {
    readPath = path;
    if (unreadable) throw std::runtime_error("not an image");
    co_return code;
  }
  std::optional<QString> code;
  bool unreadable = false;
  QString readPath;
};

class AddFriendTest : public ChatTest {
 protected:
  AddFriendTest() {
    clock_.advance(100 * kDayMs);
    peer_->nickname = QStringLiteral("Pete");
    peer_->markChanged();
  }
  // The saves that issued invites started are done before the state goes.
  ~AddFriendTest() override { settle(); }

  models::Time now() const { return models::timeFromMilliseconds(clock_.nowMs()); }
  // An invite of sid valid for validMs from now, with a username and no signature.
  invites::InviteLink inviteOf(const QString& sid, qint64 validMs = kDayMs) const {
    invites::InviteLink link{.h = sid, .e = models::timeFromMilliseconds(clock_.nowMs() + validMs), .t = "token"};
    link.u = QStringLiteral("ann");
    return link;
  }
  AddFriendServices services() {
    return {.state = state(), .ui = ui, .clock = clock_, .home = home, .clipboard = clipboard, .picker = picker,
            .qrReader = reader};
  }
  std::unique_ptr<AddFriendPaneModel> pane(const QString& initialLink = {},
                                           std::optional<QString> cardUsername = std::nullopt) {
    return std::make_unique<AddFriendPaneModel>(services(), account_, initialLink, std::move(cardUsername));
  }
  // Until the pane's username check ended.
  static bool checked(const AddFriendPaneModel& model) {
    return until([&] { return model.resultShown() && model.headline() != QStringLiteral("正在校验…"); });
  }

  ScriptedUiHost ui;
  HomeModel home{state()};
  MemoryClipboard clipboard;
  OneImagePicker picker;
  ScriptedQrReader reader;
};

}  // namespace velaro::app::testing
