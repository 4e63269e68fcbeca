/*
 * Builds the page models for account details, blocked contacts, the mnemonic, moving in and out,
 * copying contacts and backups. The factories check their inputs first and return null when
 * something is missing; otherwise they construct the model and pass it with the page object to
 * handTo. Pages about one identity resolve their uid through identityAccount, while the mnemonic
 * and move pages work on the master account. Phone and desktop variants build the same models and
 * differ mainly in the callback that leaves the page: the phone works on the mobilePages() stack,
 * the desktop on the home's pane.
 */
#include "root/application_root.h"

#include "screens/account/account_info_model.h"
#include "screens/account/blacklist_list_model.h"
#include "screens/account/contact_copy_code_model.h"
#include "screens/account/contact_copy_progress_model.h"
#include "screens/account/mnemonic_page_model.h"
#include "screens/account/move_in_model.h"
#include "screens/account/move_out_flow.h"
#include "screens/backup/backup_pages.h"
#include "screens/chat/chat_page_hooks.h"
#include "screens/home/home_model.h"

namespace velaro::app {

// There is no separate test of state_ here: identityAccount returns null without state or a
// master, so a non-null account already proves that state_ can be dereferenced. Keep the guard
// ahead of the services, which bind references.
AccountInfoModel* ApplicationRoot::newAccountInfo(QObject* home, const QString& uid, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  const AccountPtr account = identityAccount(uid);
  if (!account || !homeModel || !page) return nullptr;
  MyAvatarEditor* avatars = myAvatarEditor_.get();
  AccountPageServices services{.state = *state_, .ui = *ui_, .clock = *clock_, .home = *homeModel};
  // The avatar hook is filled only when an editor exists and otherwise stays empty. The lambda
  // captures the editor pointer itself, not this.
  if (avatars) services.editAvatar = [avatars](AccountPtr edited) { avatars->editAvatar(std::move(edited)); };
  return handTo(new AccountInfoModel(services, account), page);
}

BlacklistListModel* ApplicationRoot::newBlacklist(QObject* home, const QString& uid, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  const AccountPtr account = identityAccount(uid);
  if (!account || !homeModel || !page) return nullptr;
  const AccountPageServices services{.state = *state_, .ui = *ui_, .clock = *clock_, .home = *homeModel};
  return handTo(new BlacklistListModel(services, account), page);
}

MnemonicPageModel* ApplicationRoot::newMnemonicPage(QObject* home, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !state_->master() || !homeModel || !page) return nullptr;
  const AccountPageServices services{.state = *state_, .ui = *ui_, .clock = *clock_, .home = *homeModel};
  // The master account is passed on, whichever sub-account is current.
  return handTo(new MnemonicPageModel(services, clipboard_, saveDialog_, state_->master()), page);
}

MoveOutFlow* ApplicationRoot::newMoveOut(QObject* page) {
  if (!state_ || !state_->master() || !page) return nullptr;
  return handTo(new MoveOutFlow(*moves_, *clock_, *ui_, clipboard_, state_->master()), page);
}

MoveInModel* ApplicationRoot::newMoveIn(QObject* home, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !state_->master() || !homeModel || !page) return nullptr;
  // Leaving is the one thing that needs the home here: closingPane turns it into the callback that
  // the phone variant replaces with clearing its page stack.
  return handTo(new MoveInModel(*moves_, *ui_, clipboard_, closingPane(*homeModel), state_->master()), page);
}

MoveOutFlow* ApplicationRoot::newMobileMoveOut(QObject* page) {
  if (!state_ || !state_->master() || !page) return nullptr;
  // The extra last argument clears the whole phone stack rather than popping one page; the desktop
  // variant passes no such callback.
  return handTo(new MoveOutFlow(*moves_, *clock_, *ui_, clipboard_, state_->master(), [] { mobilePages().clear(); }), page);
}

MoveInModel* ApplicationRoot::newMobileMoveIn(QObject* page) {
  if (!state_ || !state_->master() || !page) return nullptr;
  // Unlike the desktop variant, this one also gets a scan session, newly made for each page but
  // running on the scanner that qrScanner() shares.
  return handTo(new MoveInModel(*moves_, *ui_, clipboard_, [] { mobilePages().clear(); }, state_->master(),
                                std::make_unique<QrScanSession>(qrScanner(), *clock_)),
                page);
}

// Turns a page's uid into an account. Null covers a missing state, a missing master and an unknown
// uid alike, so callers need just one check.
AccountPtr ApplicationRoot::identityAccount(const QString& uid) const {
  if (!state_ || !state_->master()) return nullptr;
  // An empty uid means the current sub-account, which may itself be null. Any other uid is looked
  // up only among the master's subs.
  if (uid.isEmpty()) return state_->current();
  for (const AccountPtr& account : state_->master()->subs) {
    if (account->keys.uid == uid) return account;
  }
  return nullptr;
}

ContactCopyCodeModel* ApplicationRoot::newContactCopyCode(const QString& uid, QObject* page) {
  const AccountPtr account = identityAccount(uid);
  if (!account || !page) return nullptr;
  return handTo(new ContactCopyCodeModel(*state_, *clock_, account), page);
}

ContactCopyProgressModel* ApplicationRoot::newContactCopyProgress(const QString& uid, QObject* page) {
  const AccountPtr account = identityAccount(uid);
  if (!account || !page) return nullptr;
  return handTo(new ContactCopyProgressModel(*state_, account), page);
}

QObject* ApplicationRoot::newBackupPage(QObject* home, const QStringList& key, QObject* page) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  // The cast is tested here, although backupPage repeats it, because openInPane needs a real
  // HomeModel before backupPage is entered.
  return homeModel ? backupPage(home, key, page, openInPane(*homeModel)) : nullptr;
}

QObject* ApplicationRoot::newMobileBackupPage(QObject* home, const QStringList& key, QObject* page) {
  // The key handed to the leave callback is ignored: the phone just pops the top page. No home
  // check is needed first, since this callback does not use it.
  return backupPage(home, key, page, [](const QStringList&) { mobilePages().pop(); });
}

// Shared part of both backup factories. The caller decides through leave what happens when the
// page is done, and the key selects the page inside makeBackupPage.
QObject* ApplicationRoot::backupPage(QObject* home, const QStringList& key, QObject* page,
                                     std::function<void(const QStringList&)> leave) {
  auto* homeModel = qobject_cast<HomeModel*>(home);
  if (!state_ || !homeModel || !page) return nullptr;
  BackupPageServices services{.state = *state_,
                              .ui = *ui_,
                              .clock = *clock_,
                              .home = *homeModel,
                              .clipboard = clipboard_,
                              .leave = std::move(leave)};
  QObject* model = makeBackupPage(std::move(services), key);
  // makeBackupPage can return null for a key, and then handTo must not be reached.
  return model ? handTo(model, page) : nullptr;
}

}  // namespace velaro::app
