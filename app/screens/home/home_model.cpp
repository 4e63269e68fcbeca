/*
 * Keeps which section and which pane page the desktop home shows, and tells QML through changed().
 * Choices arrive through select(), open() and close(), account switches through onStateChanged().
 * paneReset() is a separate signal for a page that still has to be taken down; pageEnded() clears
 * the key without it, as that page has already closed itself.
 */
#include "screens/home/home_model.h"

#include <QVariantMap>
#include <algorithm>

#include "l10n/localisation.h"

namespace velaro::app {
namespace {

constexpr int kNarrowPaneWidth = 720;

struct RailSection {
  const char* section;
  const char* label;
  const char* icon;
};

// The section names must match those in kSections, because select() ignores any other.
const RailSection kRail[] = {
    {"chats", "消息", "💬"},       {"calls", "通话", "📞"},       {"contacts", "联系人", "👤"},
    {"links", "网址||列表", "🔗"}, {"notes", "笔记||列表", "📝"}, {"moments", "朋友圈", "🌅"},
    {"favorites", "收藏", "⭐"},   {"settings", "设置", "⚙"},
};

}  // namespace

const QStringList HomeModel::kSections = {QStringLiteral("chats"),     QStringLiteral("calls"),
                                          QStringLiteral("contacts"),  QStringLiteral("links"),
                                          QStringLiteral("notes"),     QStringLiteral("moments"),
                                          QStringLiteral("favorites"), QStringLiteral("settings")};

HomeModel::HomeModel(AppState& state, QObject* parent)
    : QObject(parent),
      state_(state),
      lastSeen_(state.current().get()),
      subscription_(state, [this] { onStateChanged(); }) {}

void HomeModel::onStateChanged() {
  models::SubAccount* current = state_.current().get();
  // Compares addresses and never reads through lastSeen_, which does not keep the account alive.
  // Going from one account to another or to none resets the pane; going from none to the first one
  // does not.
  if (lastSeen_ && lastSeen_ != current) {
    // Cleared before the signal, so a handler already reads an empty key.
    paneKey_ = {};
    emit paneReset();
  }
  lastSeen_ = current;
  emit changed();
}

QString HomeModel::highlighted() const { return noAccount() ? QStringLiteral("chats") : section_; }

bool HomeModel::noAccount() const { return !state_.current() && section_ != QLatin1String("settings"); }

QVariantList HomeModel::railItems() const {
  const bool hasAccount = state_.current() != nullptr;
  QVariantList items;
  for (const RailSection& entry : kRail) {
    const QString section = QString::fromLatin1(entry.section);
    // Without an account just chats and settings remain, and the badges below stay 0 because they
    // need current().
    if (!hasAccount && section != QLatin1String("chats") && section != QLatin1String("settings")) continue;
    qint64 badge = 0;
    if (hasAccount && section == QLatin1String("chats")) badge = state_.current()->unread();
    if (hasAccount && section == QLatin1String("moments")) badge = moments::MomentService::badge(*state_.current());
    items.append(QVariantMap{{QStringLiteral("section"), section},
                             {QStringLiteral("label"), t(QString::fromUtf8(entry.label))},
                             {QStringLiteral("icon"), QString::fromUtf8(entry.icon)},
                             {QStringLiteral("badge"), badge}});
  }
  return items;
}

QString HomeModel::accountUid() const { return state_.current() ? state_.current()->keys.uid : QString(); }

// The condition spans both tests: an empty or a wide key gives 0, any other key 720.
int HomeModel::paneMaxWidth() const { return paneKey_.isEmpty() || paneKey_.isWide() ? 0 : kNarrowPaneWidth; }

void HomeModel::select(const QString& section) {
  if (section == section_ || !kSections.contains(section)) return;
  // Only leaving settings closes the pane; between other sections an open page stays. close()
  // emits while section_ is still settings, so changed() can come twice.
  if (section_ == QLatin1String("settings")) close();
  section_ = section;
  emit changed();
}

void HomeModel::open(const QStringList& key) {
  paneKey_ = PaneKey{key};
  ++pageSerial_;
  emit changed();
}

void HomeModel::openChat(const QStringList& key) {
  // Selecting must come first: when it leaves settings it closes the pane, which would wipe a key
  // opened before it.
  select(QStringLiteral("chats"));
  open(key);
}

void HomeModel::close() {
  if (paneKey_.isEmpty()) return;
  paneKey_ = {};
  emit paneReset();
  emit changed();
}

void HomeModel::pageEnded(const QStringList& key, bool placeholderOnly) {
  // If B was opened while A was closing, A's key no longer matches and B stays.
  if (!placeholderOnly || paneKey_ != PaneKey{key}) return;
  paneKey_ = {};
  emit changed();
}

// A window of 1200 gives 360; 900 gives 270, raised to 300; 1600 gives 480, cut to 420.
int HomeModel::listColumnWidth(int windowWidth) { return std::clamp(windowWidth * 3 / 10, 300, 420); }

}  // namespace velaro::app

#include "moc_home_model.cpp"
