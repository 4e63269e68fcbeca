/*
 * Keeps the phone home's tabs, badge and account bar in step with the app state and feeds the page
 * stack. A state notification runs onStateChanged, which compares the account total and the
 * current account with those remembered from the run before, drops stale pages, arms the push
 * start and then emits changed. Keys opened on the inner HomeModel take another path:
 * onHomeChanged closes them there and pushes them as mobile pages.
 */
#include "mobile/mobile_home_model.h"

#include <QRandomGenerator>
#include <QVariantMap>
#include <ranges>

#include "l10n/localisation.h"
#include "mobile/account_tabs.h"

namespace velaro::app {
namespace {

struct MobileTab {
  const char* label;
  const char* icon;
};

// Icons by their drawn names (DrawnIcon).
const MobileTab kMobileTabs[] = {{"联系", "contacts"}, {"通话", "calls"}, {"消息", "messages"}};

// Counts across all masters, so switching from one to another is not mistaken for an added
// account.
qsizetype openAccountTotal(const AppState& state) {
  qsizetype total = 0;
  for (const MasterPtr& master : state.masters()) total += std::ranges::distance(master->openAccounts());
  return total;
}

}  // namespace

// bounded(3001) gives 0 to 3000, so the result lies between 5000 and 8000 ms. The reference to the
// static lets a caller replace the function for the whole process, from the next timer start on.
std::function<qint64()>& MobileHomeModel::pushPromptDelay() {
  static std::function<qint64()> delay = [] { return 5000 + QRandomGenerator::global()->bounded(3001); };
  return delay;
}

MobileHomeModel::MobileHomeModel(Services services, QObject* parent)
    : QObject(parent),
      state_(services.state),
      clock_(services.clock),
      push_(services.push),
      display_(services.display),
      home_(services.state),
      subscription_(services.state, [this] { onStateChanged(); }) {
  connect(&home_, &HomeModel::changed, this, &MobileHomeModel::onHomeChanged);
  if (display_) styleChange_ = connect(&display_->homeStyleChanged(), &ChangeCounter::changed, this, &MobileHomeModel::changed);
  // Set before the first onStateChanged, so the account already current is not taken for a switch
  // that clears the pages.
  lastCurrent_ = state_.current().get();
  onStateChanged();
}

MobileHomeModel::~MobileHomeModel() {
  disconnect(styleChange_);
  mobilePages().clear();
}

void MobileHomeModel::onStateChanged() {
  const qsizetype total = openAccountTotal(state_);
  // The first run has no earlier total, so accounts open at the start do not count as added; going
  // from 0 to 1 later does.
  const bool added = lastTotal_ && *lastTotal_ < total;
  lastTotal_ = total;
  if (state_.current().get() != lastCurrent_) {
    lastCurrent_ = state_.current().get();
    mobilePages().clear();  // pages of the account left
  }
  if (state_.current()) {
    // started_ stays set, so the timer is armed once in the model's life, when an account is first
    // current. A later addition only flips the flag while the timer runs, as the callback reads it
    // on firing; after that the push service is asked to check directly.
    if (!started_) {
      started_ = true;
      accountAdded_ = added;
      pushTimer_ = clock_.startTimer(pushPromptDelay()(), [this] {
        if (push_) push_->start(accountAdded_);
      });
    } else if (added) {
      if (pushTimer_.isActive()) {
        accountAdded_ = true;
      } else if (push_) {
        push_->checkAfterAddition();
      }
    }
  }
  emit changed();
}

void MobileHomeModel::onHomeChanged() {
  if (home_.paneKey().isEmpty()) return;
  // Read before close() gives up the pane the key belongs to.
  const QStringList key = home_.paneKeyParts();
  home_.close();
  mobilePages().push(key);
}

MobilePageStack* MobileHomeModel::pagesObject() { return &mobilePages(); }

QVariantList MobileHomeModel::tabItems() const {
  QVariantList items;
  for (int i = 0; i < 3; ++i) {
    const MobileTab& entry = kMobileTabs[i];
    // Only the messages tab, index 2, carries a count, and without a current account it is 0 too.
    const qint64 badge = i == 2 && state_.current() ? state_.current()->unread() : 0;
    items.append(QVariantMap{{QStringLiteral("label"), t(QString::fromUtf8(entry.label))},
                             {QStringLiteral("icon"), QString::fromUtf8(entry.icon)},
                             {QStringLiteral("selected"), i == tab_},
                             {QStringLiteral("badge"), badge}});
  }
  return items;
}

bool MobileHomeModel::otherUnread() const { return otherAccountsUnread(state_); }

bool MobileHomeModel::accountBar() const { return display_ && display_->homeStyle() == HomeStyle::accountBar; }

QVariantList MobileHomeModel::accountTabItems() const {
  QVariantList items;
  for (const AccountTab& tab : accountTabs(state_)) {
    items.append(QVariantMap{{QStringLiteral("uid"), tab.uid},
                             {QStringLiteral("label"), tab.label},
                             {QStringLiteral("selected"), tab.selected},
                             {QStringLiteral("divider"), tab.divider},
                             {QStringLiteral("dot"), tab.unreadDot}});
  }
  return items;
}

QString MobileHomeModel::accountUid() const { return state_.current() ? state_.current()->keys.uid : QString(); }

void MobileHomeModel::select(int tab) {
  if (tab < 0 || tab > 2 || tab == tab_) return;
  tab_ = tab;
  emit changed();
}

void MobileHomeModel::switchTo(const QString& uid) {
  // Only open accounts of the current master are searched, so any other uid changes nothing.
  if (!state_.master() || (state_.current() && state_.current()->keys.uid == uid)) return;
  for (const AccountPtr& sub : state_.master()->openAccounts()) {
    if (sub->keys.uid == uid) {
      state_.switchTo(sub);
      return;
    }
  }
}

}  // namespace velaro::app

#include "moc_mobile_home_model.cpp"
