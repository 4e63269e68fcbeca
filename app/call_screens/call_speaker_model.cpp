/*
 * Drives the speaker button of a call. The router reports the outputs and load() caches them in
 * loaded_, while the speaker flag is pushed in from the call through setSpeaker(). Without a
 * headset a tap toggles the loudspeaker; with one it opens a sheet whose rows are answered through
 * choose() or dismiss(). After a choice the outputs are read again twice, as they take time to
 * settle.
 */
#include "call_screens/call_speaker_model.h"

#include <QPointer>
#include <algorithm>

#include "l10n/localisation.h"
#include "runtime/detached.h"

namespace velaro::app::calls {
namespace {

// Outputs settle a while after a switch: the button looks again twice.
constexpr qint64 kFirstSettleMs = 300;
// Counted after the first look, so the second comes at least 1000 ms after the switch.
constexpr qint64 kSecondSettleMs = 700;

QString routeKindText(AudioRouteKind kind) {
  switch (kind) {
    case AudioRouteKind::earpiece:
      return QStringLiteral("earpiece");
    case AudioRouteKind::speaker:
      return QStringLiteral("speaker");
    case AudioRouteKind::bluetooth:
      return QStringLiteral("bluetooth");
    case AudioRouteKind::wired:
      return QStringLiteral("wired");
  }
  return QStringLiteral("earpiece");
}

QString buttonLabel(AudioRouteKind kind) {
  switch (kind) {
    case AudioRouteKind::earpiece:
      return t(QStringLiteral("听筒"));
    case AudioRouteKind::speaker:
      return t(QStringLiteral("扬声器"));
    case AudioRouteKind::bluetooth:
      return t(QStringLiteral("蓝牙"));
    case AudioRouteKind::wired:
      return t(QStringLiteral("耳机"));
  }
  return t(QStringLiteral("听筒"));
}

QString sheetLabel(const AudioRoute& route) {
  // Only Bluetooth outputs show their own label, with a general text when it is empty; the other
  // kinds are named by kind.
  if (route.kind != AudioRouteKind::bluetooth) return buttonLabel(route.kind);
  return route.label.isEmpty() ? t(QStringLiteral("蓝牙耳机")) : route.label;
}

std::optional<AudioRoute> firstOfKind(const QList<AudioRoute>& routes, AudioRouteKind kind) {
  const auto found = std::ranges::find(routes, kind, &AudioRoute::kind);
  if (found == routes.end()) return std::nullopt;
  return *found;
}

}  // namespace

CallSpeakerModel::CallSpeakerModel(AudioRouter& router, Clock& clock, SpeakerAction onSpeaker, QObject* parent)
    : QObject(parent), router_(router), clock_(clock), onSpeaker_(std::move(onSpeaker)) {
  listener_ = router_.addChangeListener([this] { startDetached(load(), QStringLiteral("audio routes")); });
  startDetached(load(), QStringLiteral("audio routes"));
}

CallSpeakerModel::~CallSpeakerModel() { router_.removeChangeListener(listener_); }

void CallSpeakerModel::setSpeaker(bool on) {
  // Staying silent on an equal value lets the page push its state on every call change without
  // waking the views.
  if (speaker_ == on) return;
  speaker_ = on;
  emit changed();
}

void CallSpeakerModel::setEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  emit changed();
}

bool CallSpeakerModel::hasHeadset() const {
  return std::ranges::any_of(loaded_.routes, [](const AudioRoute& route) {
    return route.kind == AudioRouteKind::wired || route.kind == AudioRouteKind::bluetooth;
  });
}

std::optional<AudioRoute> CallSpeakerModel::current() const {
  // The call's flag wins over what the router reports. If the router still names the speaker while
  // the flag is off, the earpiece is shown, or nothing when the list has none.
  if (speaker_) return firstOfKind(loaded_.routes, AudioRouteKind::speaker);
  if (loaded_.current && loaded_.current->kind != AudioRouteKind::speaker) return loaded_.current;
  return firstOfKind(loaded_.routes, AudioRouteKind::earpiece);
}

QString CallSpeakerModel::kind() const {
  // Without a headset the flag alone decides, so the button also has a kind before the first load,
  // when the list is empty.
  if (!hasHeadset()) return routeKindText(speaker_ ? AudioRouteKind::speaker : AudioRouteKind::earpiece);
  const std::optional<AudioRoute> shown = current();
  return routeKindText(shown ? shown->kind : AudioRouteKind::earpiece);
}

QString CallSpeakerModel::caption() const {
  if (!hasHeadset()) return buttonLabel(speaker_ ? AudioRouteKind::speaker : AudioRouteKind::earpiece);
  const std::optional<AudioRoute> shown = current();
  return buttonLabel(shown ? shown->kind : AudioRouteKind::earpiece);
}

QVariantList CallSpeakerModel::sheet() const {
  QVariantList rows;
  for (const AudioRoute& route : sheetRoutes_) {
    rows.append(QVariantMap{{QStringLiteral("kind"), routeKindText(route.kind)},
                            {QStringLiteral("label"), sheetLabel(route)},
                            {QStringLiteral("current"), sheetCurrent_ && *sheetCurrent_ == route}});
  }
  return rows;
}

QCoro::Task<void> CallSpeakerModel::load() {
  QPointer<CallSpeakerModel> self(this);
  QCoro::Task<AudioRoutes> loading = router_.load();
  AudioRoutes loaded = co_await std::move(loading);
  if (!self) co_return;
  loaded_ = std::move(loaded);
  emit changed();
}

void CallSpeakerModel::tap() {
  if (!enabled_) return;
  startDetached(tapped(), QStringLiteral("speaker button"));
}

QCoro::Task<void> CallSpeakerModel::tapped() {
  QPointer<CallSpeakerModel> self(this);
  // Reads the outputs anew first, so a headset plugged in or removed just before the tap decides
  // between toggle and sheet.
  co_await load();
  if (!self) co_return;
  if (!hasHeadset()) {
    // The flag is not changed here; it follows when the call reports its new state through
    // setSpeaker().
    co_await onSpeaker_(!speaker_);
    co_return;
  }
  // The sheet keeps its own copy, so a reload while it is open cannot shift the rows that choose()
  // is given by number.
  sheetRoutes_ = loaded_.routes;
  sheetCurrent_ = current();
  // Comes before the request, so the rows are in place when the view opens the sheet.
  emit sheetChanged();
  emit sheetRequested();
}

void CallSpeakerModel::choose(int row) {
  if (row < 0 || row >= sheetRoutes_.size()) return;
  // Has to be a copy: dismiss() clears the list, and a reference into it would dangle.
  const AudioRoute route = sheetRoutes_.at(row);
  dismiss();
  startDetached(chosen(route), QStringLiteral("audio route"));
}

void CallSpeakerModel::dismiss() {
  sheetRoutes_.clear();
  sheetCurrent_.reset();
  emit sheetChanged();
}

QCoro::Task<void> CallSpeakerModel::chosen(AudioRoute route) {
  QPointer<CallSpeakerModel> self(this);
  // Copied out so that the switch can finish even if the model is destroyed during a wait.
  AudioRouter& router = router_;
  Clock& clock = clock_;
  SpeakerAction onSpeaker = onSpeaker_;
  if (route.kind == AudioRouteKind::speaker) {
    co_await onSpeaker(true);
  } else {
    // The loudspeaker goes off first, so that the chosen output is selected last.
    if (speaker_) co_await onSpeaker(false);
    co_await router.select(route);
  }
  co_await clock.sleep(kFirstSettleMs);
  if (!self) co_return;
  co_await load();
  co_await clock.sleep(kSecondSettleMs);
  if (!self) co_return;
  co_await load();
}

}  // namespace velaro::app::calls

#include "moc_call_speaker_model.cpp"
