#include "state/app_state.h"

#include <QRandomGenerator>

#include "l10n/localisation.h"
#include "runtime/errors.h"
#include "services/media/media_hooks.h"
#include "services/media/network_check.h"
#include "services/messaging/direct_engine.h"
#include "services/messaging/key_copies.h"
#include "services/messaging/messenger.h"
#include "services/messaging/no_engine_parts.h"

namespace velaro::app {
namespace {

// 100 ms plus a secure random 0 to 200 ms.
qint64 multiSendGap() { return 100 + static_cast<qint64>(QRandomGenerator::system()->bounded(201)); }

template <class Service, class Factory, class... Args>
std::unique_ptr<Service> makeOr(const Factory& factory, std::unique_ptr<Service> standIn, Args&... args) {
  return factory ? factory(args...) : std::move(standIn);
}

bool inTalk(const std::optional<calls::CallStatus>& call) {
  return call && call->phase != calls::CallPhase::ringing && call->phase != calls::CallPhase::ended;
}

QCoro::Task<QByteArray> openForThumbnail(AppState* state, MediaInfo media) {
  if (!state->current) throw StateError(QStringLiteral("no account"));
  QCoro::Task<QByteArray> opening = state->fileTransfer->open(std::move(media), std::nullopt);
  co_return co_await std::move(opening);
}

}  // namespace

AppState::AppState(SecretStore& secretStore, media::MessageSound& messageSound, LocalStore& localStore,
                   AppStateOptions options)
    : fileTransfer(makeOr<media::FileTransfer>(options.services.fileTransfer,
                                               std::make_unique<media::NoFileTransfer>())),
      sound(messageSound),
      store(localStore),
      secrets(secretStore),
      _underTest(options.underTest),
      _micPermission(options.micPermission ? std::move(options.micPermission)
                                           : calls::MicPermission(calls::noMicPermission)),
      _multiSendGap(multiSendGap),
      clock_(options.clock),
      services_(std::move(options.services)),
      hasNetwork_(options.hasNetwork ? std::move(options.hasNetwork) : std::function(media::hasNetwork)),
      groupQueues_(std::make_unique<NoGroupQueues>()),
      groupInbox_(std::make_unique<messaging::NoGroupSystemInbox>()),
      direct_(std::make_unique<messaging::DirectEngine>()) {
  _speech = makeOr<media::SpeechToText>(services_.speech, std::make_unique<media::NoSpeechToText>());
  messenger = std::make_unique<Messenger>(*this, clock_, options.http, options.sockets, options.relayHost,
                                          direct_->parts(*groupQueues_));
  direct_->attach(*messenger, *this, clock_, *groupInbox_);
  wireServices();
}

AppState::~AppState() {
  media::VideoThumbCache::mediaLoader = nullptr;
  media::VoiceRecording::inCall = [] { return false; };
  _saveTimer.cancel();
  _burnSweepTimer.cancel();
  _burnRetryTimer.cancel();
  _burnTimers.clear();
  calls.reset();
  groupCalls.reset();
  messenger.reset();
  direct_.reset();
}

void AppState::wireServices() {
  auto& handlers = direct_->engine().handlers;
  handlers.moment = [this](AccountPtr account, FriendPtr contact, Inbound inner) {
    return moments().onKey(std::move(account), std::move(contact), std::move(inner));
  };
  handlers.feedRequest = [this](AccountPtr account, FriendPtr contact, Inbound inner) {
    return feeds().onRequest(std::move(account), std::move(contact), std::move(inner));
  };
  handlers.feed = [this](AccountPtr account, FriendPtr contact, Inbound inner) {
    return feeds().onFeed(std::move(account), std::move(contact), std::move(inner));
  };

  media::VideoThumbCache::mediaLoader = [this](MediaInfo media) { return openForThumbnail(this, std::move(media)); };

  turn_ = makeOr<calls::TurnClient>(services_.turn, std::make_unique<calls::NoTurnClient>());
  const calls::TurnFetch turnFetch = [this](AccountPtr account) { return fetchTurn(std::move(account)); };
  calls = makeOr<calls::CallService>(services_.calls, std::make_unique<calls::NoCallService>(), *this, *messenger,
                                     turnFetch);
  groupCalls = makeOr<calls::GroupCallService>(services_.groupCalls, std::make_unique<calls::NoGroupCallService>(),
                                               *this, *messenger, messenger->relay(), turnFetch);
  calls->setGroupCallActive([this] {
    const auto call = groupCalls->call();
    return call && !call->ended;
  });
  groupCalls->setOneToOneActive([this] {
    const auto call = calls->call();
    return call && !call->ended;
  });
  groupCalls->setHandOff([this] { calls->handOff(); });
  media::VoiceRecording::inCall = [this] { return inTalk(calls->call()) || inTalk(groupCalls->call()); };
}

QCoro::Task<nlohmann::json> AppState::fetchTurn(AccountPtr account) {
  const std::optional<DeviceKeys>& device = account->device();
  if (!device) throw StateError(t(QStringLiteral("账号还没有连上中继")));
  DeviceKeys keys = messaging::copyDeviceKeys(*device);
  QCoro::Task<nlohmann::json> fetching = turn_->fetch(std::move(keys), account->sid());
  co_return co_await std::move(fetching);
}

moments::MomentService& AppState::moments() {
  if (!moments_) moments_ = makeOr<moments::MomentService>(services_.moments,
                                                           std::make_unique<moments::NoMomentService>(), *this);
  return *moments_;
}

moments::FeedService& AppState::feeds() {
  if (!feeds_) feeds_ = makeOr<moments::FeedService>(services_.feeds, std::make_unique<moments::NoFeedService>(), *this);
  return *feeds_;
}

favorites::FavoriteService& AppState::favorites() {
  if (!favorites_) {
    favorites_ = makeOr<favorites::FavoriteService>(services_.favorites,
                                                    std::make_unique<favorites::NoFavoriteService>(), *this);
  }
  return *favorites_;
}

media::StickerService& AppState::stickers() {
  if (!stickers_) {
    stickers_ = makeOr<media::StickerService>(services_.stickers, std::make_unique<media::NoStickerService>(), *this);
  }
  return *stickers_;
}

media::MediaOutbox& AppState::outbox() {
  if (!outbox_) outbox_ = makeOr<media::MediaOutbox>(services_.outbox, std::make_unique<media::NoMediaOutbox>(), *this);
  return *outbox_;
}

media::RelayTranslator& AppState::translator() {
  if (!translator_) {
    translator_ = makeOr<media::RelayTranslator>(services_.translator, std::make_unique<media::NoRelayTranslator>(),
                                                 *fileTransfer);
  }
  return *translator_;
}

int AppState::addListener(std::function<void()> listener) {
  const int id = nextListener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void AppState::removeListener(int id) { listeners_.erase(id); }

void AppState::notifyListeners() {
  // A listener may remove itself, or another one, while it runs.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    if (listeners_.contains(id)) listener();
  }
  emit changed();
  markDirty();
}

QList<models::MasterAccount*> AppState::identities() const {
  QList<models::MasterAccount*> out;
  out.reserve(masters.size());
  for (const MasterPtr& identity : masters) out.append(identity.get());
  return out;
}

messaging::DirectMessaging& AppState::direct() { return direct_->engine(); }

qint64 AppState::_clock() const { return messenger->clock(); }

}  // namespace velaro::app
