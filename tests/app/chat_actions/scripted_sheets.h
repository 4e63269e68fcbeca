#pragma once

#include <QList>
#include <deque>

#include "chat_actions/call_launcher.h"
#include "chat_actions/chat_sheets.h"
#include "runtime/clock.h"

namespace velaro::app::testing {

// ChatSheets that answer from a script and record what they were asked.
// Answers may be held back on a clock.
class ScriptedSheets final : public ChatSheets {
 public:
  struct PinEntry {
    QString hint;
    int triesLeft;
    bool mine;
  };

  QCoro::Task<std::optional<std::int64_t>> chooseBurnTime(std::int64_t current) override {
    burnAsked.push_back(current);
    co_await held();
    auto answer = burnAnswers.front();
    burnAnswers.pop_front();
    co_return answer;
  }
  QCoro::Task<std::optional<PinSeal>> setUpPin(PinSeal current, bool editing) override {
    pinSetups.push_back({current, editing});
    co_await held();
    auto answer = pinSetupAnswers.front();
    pinSetupAnswers.pop_front();
    co_return answer;
  }
  // Records each opening by its add flow, for the test to run.
  QCoro::Task<void> manageStickers(AppState&, AccountPtr, StickerAdd add) override {
    stickerAdds.append(std::move(add));
    co_return;
  }
  QCoro::Task<std::optional<QString>> enterPin(QString hint, int triesLeft, bool mine) override {
    pinEntries.push_back({hint, triesLeft, mine});
    auto answer = pinAnswers.front();
    pinAnswers.pop_front();
    co_return answer;
  }
  QCoro::Task<std::optional<bool>> chooseCameraMode() override {
    ++cameraModesAsked;
    auto answer = cameraModeAnswers.front();
    cameraModeAnswers.pop_front();
    co_return answer;
  }
  QCoro::Task<std::optional<QList<CardInfo>>> pickContactCards(AccountPtr, QString recipient) override {
    cardRecipients.push_back(recipient);
    co_return std::optional<QList<CardInfo>>(cardAnswer);
  }
  QCoro::Task<std::optional<chat::LinkCompose>> composeLink(AccountPtr, LinkForget forget) override {
    for (const models::LinkPreset& preset : linksToForget) forget(preset);
    co_return std::optional<chat::LinkCompose>(linkAnswer);
  }
  QCoro::Task<std::optional<QList<models::FavItem>>> pickFavorites(AccountPtr) override {
    co_return std::optional<QList<models::FavItem>>(favoritesAnswer);
  }

  // The burn and PIN-seal questions asked from now on answer only once the
  // clock moved on by a millisecond.
  void holdOn(Clock& clock) { clock_ = &clock; }

  std::deque<std::optional<std::int64_t>> burnAnswers;
  std::deque<std::optional<PinSeal>> pinSetupAnswers;
  std::deque<std::optional<QString>> pinAnswers;
  std::deque<std::optional<bool>> cameraModeAnswers;
  int cameraModesAsked = 0;
  std::optional<QList<CardInfo>> cardAnswer;
  // Remembered links the user deletes in the link composer.
  QList<models::LinkPreset> linksToForget;
  std::optional<QList<models::FavItem>> favoritesAnswer;
  std::optional<chat::LinkCompose> linkAnswer;
  QList<std::int64_t> burnAsked;
  QList<std::pair<PinSeal, bool>> pinSetups;
  QList<StickerAdd> stickerAdds;
  QList<PinEntry> pinEntries;
  QList<QString> cardRecipients;

 private:
  QCoro::Task<void> held() {
    if (clock_) co_await clock_->sleep(1);
  }
  Clock* clock_ = nullptr;
};

// Records the call pages asked for.
class RecordingCallLauncher final : public CallLauncher {
 public:
  void open(calls::CallService&, AccountPtr, FriendPtr contact, bool video) override {
    opened.push_back({contact->sid, video});
  }
  QList<std::pair<QString, bool>> opened;
};

}  // namespace velaro::app::testing
