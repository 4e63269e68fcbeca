/*
 * Builds the application state, connects its services to one another and takes them down in a
 * fixed order. The constructor makes the group state, the engines and the messenger, then the blob
 * and file services that depend on them, and ends with wireServices, which sets the callbacks
 * between messaging, media and calls. Several service accessors create their object on first use.
 * Callers announce changes through notifyListeners, which runs the listeners, signals the screens
 * and then requests a save.
 */
#include "state/app_state.h"

#include <QRandomGenerator>

#include "l10n/localisation.h"
#include "media/closable_blob_http.h"
#include "media/ffmpeg_video_prober.h"
#include "media/local_sticker_service.h"
#include "media/persistent_media_outbox.h"
#include "relay_client/closable_http_transport.h"
#include "runtime/errors.h"
#include "store/private_temp.h"
#include "services/calls/capture_devices.h"
#include "services/calls/turn_client.h"
#include "media/network_check.h"
#include "services/messaging/direct_engine.h"
#include "services/messaging/key_copies.h"
#include "services/messaging/group/blob_client_store.h"
#include "services/messaging/group/group_messenger.h"
#include "services/messaging/messenger.h"
#include "state/call_ports.h"
#include "state/state_moment_ports.h"
#include "state/group_call_ports.h"
#include "state/state_push_ports.h"
#include "state/state_received_shares.h"
#include "voice/voice_recording.h"

namespace velaro::app {
namespace {

// 100 ms plus a secure random 0 to 200 ms.
qint64 multiSendGap() { return 100 + static_cast<qint64>(QRandomGenerator::system()->bounded(201)); }

// The service the factory makes, or the stand-in without a factory.
template <class Service, class StandIn, class Factory, class... Args>
std::unique_ptr<Service> made(const Factory& factory, Args&... args) {
  if (factory) return factory(args...);
  return std::make_unique<StandIn>();
}

// The service, made on first use.
template <class Service, class StandIn, class Factory, class... Args>
Service& onFirstUse(std::unique_ptr<Service>& slot, const Factory& factory, Args&... args) {
  if (!slot) slot = made<Service, StandIn>(factory, args...);
  return *slot;
}

// A ringing call does not count as talk, so it leaves inCall false. The busy checks between the
// two call services are stricter and exclude only ended calls.
bool inTalk(const std::optional<calls::CallInfo>& call) {
  return call && call->phase != calls::CallPhase::ringing && call->phase != calls::CallPhase::ended;
}

bool inTalk(const std::optional<calls::GroupCallInfo>& call) {
  return call && call->phase != calls::GroupCallPhase::ringing && call->phase != calls::GroupCallPhase::ended;
}

// The media is opened for the sub-account that is current when this starts; switching accounts
// while it is awaited does not change that. Without a current account it throws StateError.
QCoro::Task<QByteArray> openForThumbnail(AppState* state, MediaInfo media) {
  if (!state->current()) throw StateError(QStringLiteral("no account"));
  QCoro::Task<QByteArray> opening = state->openMedia(state->current(), std::move(media));
  co_return co_await std::move(opening);
}

}  // namespace

AppState::AppState(SecretStore& secretStore, media::MessageSound& messageSound, LocalStore& localStore,
                   AppStateOptions options)
    : sound_(messageSound),
      store_(localStore),
      secrets_(secretStore),
      underTest_(options.underTest),
      micPermission_(options.micPermission ? std::move(options.micPermission)
                                           : calls::MicPermission(calls::desktopMicPermission)),
      multiSendGap_(multiSendGap),
      clock_(options.clock),
      services_(std::move(options.services)),
      hasNetwork_(options.hasNetwork ? std::move(options.hasNetwork) : std::function(media::hasNetwork)),
      direct_(std::make_unique<messaging::DirectEngine>()) {
  speech_ = made<media::SpeechToText, media::NoSpeechToText>(services_.speech);
  // The blob client needs the messenger's relay clock, the messenger the group engine.
  groupBlobs_ = std::make_unique<messaging::BlobClientStore>([this]() -> BlobClient& { return *blobClient_; });
  groupState_ = std::make_unique<GroupState>(*this);
  groups_ = std::make_unique<messaging::GroupMessenger>(*groupState_, clock_, *direct_, groupBlobs_.get());
  relayHttp_ = std::make_unique<ClosableHttpTransport>(options.http);
  // The messenger keeps working over relayHttp_ and takes its parts from the direct engine, so
  // both must exist by now.
  messenger_ = std::make_unique<Messenger>(*this, clock_, *relayHttp_, options.sockets, options.relayHost,
                                          direct_->parts(*groups_));
  // The engine had to exist before the messenger that takes its parts, so it receives the
  // messenger only here.
  direct_->attach(*messenger_, *this, clock_, *groups_);
  prober_ = made<VideoProber, FfmpegVideoProber>(services_.prober);
  blobHttp_ = std::make_unique<ClosableBlobHttp>(options.blobs);
  // Until this line blobClient_ is null, so nothing above may run the callback given to
  // groupBlobs_.
  blobClient_ = std::make_unique<BlobClient>(*blobHttp_, clock_, messenger_->relayClock(), options.relayHost);
  fileTransfer_ = std::make_unique<FileTransfer>(*blobClient_, *prober_);
  videoThumbs_ = std::make_unique<VideoThumbCache>(*prober_);
  pushPorts_ = std::make_unique<StatePushPorts>(*this);
  receivedShares_ = std::make_unique<StateReceivedShares>(*this);
  periphery_ = std::make_unique<Periphery>(std::move(options.periphery), clock_, secrets_, *pushPorts_, *pushPorts_);
  // This comes last because the wiring dereferences the engine, the messenger and the thumbnail
  // cache made above.
  wireServices();
}

AppState::~AppState() {
  // The hook is static and captured this in wireServices. It is replaced first, so a recording
  // that asks later does not reach a destroyed state.
  voice::VoiceRecording::inCall = [] { return false; };
  saveTimer_.cancel();
  burnSweepTimer_.cancel();
  burnRetryTimer_.cancel();
  burnTimers_.clear();
  // The explicit order lets users go before what they use: the translator before fileTransfer_,
  // that before blobClient_, and that before blobHttp_ and the messenger whose clock it was given.
  // Implicit destruction runs in reverse order of declaration and would destroy blobClient_ before
  // fileTransfer_. A new service built on one of these has to be placed ahead of it.
  calls_.reset();
  groupCalls_.reset();
  videoThumbs_.reset();
  outbox_.reset();
  translator_.reset();
  fileTransfer_.reset();
  blobClient_.reset();
  blobHttp_.reset();
  messenger_.reset();
  groups_.reset();
  direct_.reset();
  relayHttp_.reset();
}

void AppState::wireServices() {
  // The handlers call the accessors each time instead of storing a service, so they create it if
  // it does not exist yet.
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

  videoThumbs_->setByteLoader([this](MediaInfo media) { return openForThumbnail(this, std::move(media)); });
  fileOpener_ = std::make_unique<media::ChatFileOpener>(
      clock_, appTempDirectory, services_.fileOpener ? services_.fileOpener : media::desktopFileOpener);

  turn_ = services_.turn ? services_.turn() : std::make_unique<calls::RelayTurnClient>(messenger_->relay());
  // Both call services receive a copy of this callback, which fetches the servers anew for the
  // account given on each call.
  const calls::TurnFetch turnFetch = [this](AccountPtr account) { return fetchTurn(std::move(account)); };
  calls_ = services_.calls ? services_.calls(*this, *messenger_, turnFetch)
                          : makeDirectCallService(*this, direct_->engine(), clock_, turnFetch);
  groupCalls_ = services_.groupCalls
                    ? services_.groupCalls(*this, *messenger_, messenger_->relay(), turnFetch)
                    : makeGroupCallEngine(*this, direct_->engine(), messenger_->relay(), clock_, turnFetch);
  // Each call service asks the other whether it is occupied, so these callbacks are set once both
  // exist. They read the member when they run and thus follow a service replaced through setCalls
  // or setGroupCalls. With no call at all, the answer is false.
  calls_->setGroupBusy([this] {
    const auto call = groupCalls_->call();
    return call && call->phase != calls::GroupCallPhase::ended;
  });
  groupCalls_->setOneToOneActive([this] {
    const auto call = calls_->call();
    return call && call->phase != calls::CallPhase::ended;
  });
  // Lets the group side pass a call to the one-to-one service by call id and peer SID; the result
  // of handOff goes back to it.
  groupCalls_->setHandOff(
      [this](const QString& callId, const QString& peerSid) { return calls_->handOff(callId, peerSid); });
  voice::VoiceRecording::inCall = [this] { return inTalk(calls_->call()) || inTalk(groupCalls_->call()); };
  // The messenger's hooks reach these two from the start.
  moments();
  feeds();
}

QCoro::Task<QList<calls::IceServer>> AppState::fetchTurn(AccountPtr account) {
  const std::optional<DeviceKeys>& device = account->device();
  // An account without device keys cannot ask for servers, so this throws before any request is
  // made.
  if (!device) throw StateError(t(QStringLiteral("账号还没有连上中继")));
  // The request gets its own copy of the keys, because deleting the account may wipe the originals
  // while the answer is awaited.
  DeviceKeys keys = messaging::copyDeviceKeys(*device);
  QCoro::Task<QList<calls::IceServer>> fetching = turn_->fetch(std::move(keys), account->sid());
  co_return co_await std::move(fetching);
}

moments::MomentService& AppState::moments() {
  if (!moments_) {
    moments_ = services_.moments ? services_.moments(*this)
                                 : std::make_unique<moments::MomentService>(std::make_unique<StateMomentPorts>(*this), clock_);
  }
  return *moments_;
}

moments::FeedService& AppState::feeds() {
  if (!feeds_) {
    // The default feed service takes the moments and favorites services, so making it creates
    // those two as well if they are not there yet.
    feeds_ = services_.feeds ? services_.feeds(*this)
                             : std::make_unique<moments::FeedService>(std::make_unique<StateMomentPorts>(*this),
                                                                      moments(), favorites(), clock_);
  }
  return *feeds_;
}

favorites::FavoriteService& AppState::favorites() {
  return onFirstUse<favorites::FavoriteService, favorites::NoFavoriteService>(favorites_, services_.favorites,
                                                                              *this);
}

media::StickerService& AppState::stickers() {
  if (!stickers_) {
    // The service gets two ways back into the state: one to announce changes and one to report how
    // its store writes went.
    stickers_ =
        std::make_unique<media::LocalStickerService>(store_, clock_, [this] { notifyListeners(); }, storeWriteNote());
  }
  return *stickers_;
}

media::MediaOutbox& AppState::outbox() {
  if (!outbox_) outbox_ = std::make_unique<media::PersistentMediaOutbox>(*this, store_, *prober_, clock_);
  return *outbox_;
}

media::RelayTranslator& AppState::translator() {
  return onFirstUse<media::RelayTranslator, media::NoRelayTranslator>(translator_, services_.translator,
                                                                      *fileTransfer_);
}

int AppState::addListener(std::function<void()> listener) {
  // Ids count up from 0 and are not handed out again on removal, so an old id cannot remove a
  // newer listener.
  const int id = nextListener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void AppState::removeListener(int id) { listeners_.erase(id); }

void AppState::notifyListeners() {
  // A listener may remove itself, or another one, while it runs.
  const auto listeners = listeners_;
  // Listeners run in order of id, which is the order they were added. If listener 0 removes
  // listener 1 and adds listener 2, the check skips 1, and 2 is first called on the next
  // notification.
  for (const auto& [id, listener] : listeners) {
    if (listeners_.contains(id)) listener();
  }
  emit changed();
  // Marking comes last, so what the listeners changed is already in place when the save is
  // requested.
  markDirty();
}

QList<models::MasterAccount*> AppState::identities() const {
  QList<models::MasterAccount*> out;
  out.reserve(masters_.size());
  // The pointers do not own the identities; they stay valid only while something such as masters_
  // still holds them.
  for (const MasterPtr& identity : masters_) out.append(identity.get());
  return out;
}

messaging::DirectMessaging& AppState::direct() { return direct_->engine(); }

messaging::GroupMessenger& AppState::groupMessenger() { return *groups_; }

// The time comes from the messenger's clock, not directly from clock_.
qint64 AppState::nowSeconds() const { return messenger_->clock(); }

}  // namespace velaro::app

#include "moc_app_state.cpp"
