/*
 * Lets page code create its models through three narrow interfaces instead of depending on
 * ApplicationRoot. The adapters hold no state beyond a reference to the root, so the checks,
 * lookups and ownership steps stay in the root's factories. Whatever the root returns is passed on
 * unchanged, including nullptr when a factory refuses, so callers must be ready for null. The root
 * has to outlive all three adapters.
 */
#pragma once

#include "desktop/desktop_pages.h"
#include "mobile/mobile_pages.h"
#include "root/application_root.h"
#include "screens/kit/screen_pages.h"

// The pages' factory interfaces as the root implements them: each hands the
// call to the root's factory of the same name.
namespace velaro::app {

// Serves the pages declared by ScreenPages. A new factory there needs an override here and a
// matching method on the root.
class RootScreenPages final : public ScreenPages {
 public:
  // Only stores the reference and calls nothing on the root.
  explicit RootScreenPages(ApplicationRoot& root) : root_(root) {}

  WelcomeModel* newWelcome() override { return root_.newWelcome(); }
  QuickCreateModel* newQuickCreate() override { return root_.newQuickCreate(); }
  RecordMnemonicModel* newRecordMnemonic(const QString& note) override {
    return root_.newRecordMnemonic(note);
  }
  ImportModel* newImport() override { return root_.newImport(); }
  AccountSwitcherModel* newAccountSwitcher() override { return root_.newAccountSwitcher(); }
  AddAccountModel* newAddAccount() override { return root_.newAddAccount(); }
  ChatListModel* newChatList(QObject* home, QObject* page) override { return root_.newChatList(home, page); }
  ProposalToastModel* newProposalToast(QObject* home, QObject* page) override {
    return root_.newProposalToast(home, page);
  }
  // sid and noticeId are both strings, so the compiler won't notice if they are swapped.
  ChatPaneModel* newChatPane(const QString& sid, const QString& noticeId, QObject* page) override {
    return root_.newChatPane(sid, noticeId, page);
  }
  GroupDraftPaneModel* newDraftPane(QObject* home, const QString& draftId, QObject* page) override {
    return root_.newDraftPane(home, draftId, page);
  }
  GroupPaneModel* newGroupPane(const QString& gid, QObject* page) override {
    return root_.newGroupPane(gid, page);
  }
  BroadcastPaneModel* newBroadcastPane(QObject* home, const QString& broadcastId, QObject* page) override {
    return root_.newBroadcastPane(home, broadcastId, page);
  }
  // pane comes before page, and both are plain QObject pointers; swapping them would compile and
  // go unnoticed.
  GroupProposalsModel* newGroupProposals(const QString& gid, QObject* pane, QObject* page) override {
    return root_.newGroupProposals(gid, pane, page);
  }
  AccountInfoModel* newAccountInfo(QObject* home, const QString& uid, QObject* page) override {
    return root_.newAccountInfo(home, uid, page);
  }
  BlacklistListModel* newBlacklist(QObject* home, const QString& uid, QObject* page) override {
    return root_.newBlacklist(home, uid, page);
  }
  MnemonicPageModel* newMnemonicPage(QObject* home, QObject* page) override {
    return root_.newMnemonicPage(home, page);
  }
  ContactCopyCodeModel* newContactCopyCode(const QString& uid, QObject* page) override {
    return root_.newContactCopyCode(uid, page);
  }
  ContactCopyProgressModel* newContactCopyProgress(const QString& uid, QObject* page) override {
    return root_.newContactCopyProgress(uid, page);
  }
  MyQrModel* newMyQr(bool embedded, QObject* page) override { return root_.newMyQr(embedded, page); }
  // The flag follows the page here, whereas newMyQr takes its flag first.
  RequestsPageModel* newRequestsPage(QObject* page, bool phone) override {
    return root_.newRequestsPage(page, phone);
  }
  DisconnectedPageModel* newDisconnectedPage(QObject* page) override {
    return root_.newDisconnectedPage(page);
  }
  // home must be a HomeModel, as the root casts it and returns nullptr for anything else.
  MomentsPaneModel* newMoments(QObject* home, QObject* page) override { return root_.newMoments(home, page); }
  // The concrete type depends on the key: composer, notices or the detail of one moment. Callers
  // that need more than a QObject must cast.
  QObject* newMomentPage(QObject* home, const QStringList& key, QObject* page) override {
    return root_.newMomentPage(home, key, page);
  }
  FriendFeedModel* newFriendFeed(QObject* home, const QString& sid, QObject* page) override {
    return root_.newFriendFeed(home, sid, page);
  }
  // key holds two elements, the list kind and the friend's sid; any other length gives nullptr.
  FriendFeedListModel* newFriendFeedList(QObject* home, const QStringList& key, QObject* page) override {
    return root_.newFriendFeedList(home, key, page);
  }
  // Succeeds only for a key whose note is already in the root's openedFeedNote_, so the note has
  // to be opened before its page asks for this model.
  NoteEditorModel* newFeedNote(QObject* home, const QStringList& key, QObject* page) override {
    return root_.newFeedNote(home, key, page);
  }
  // Takes no home, unlike the settings list; the page is chosen by name alone.
  QObject* newSettingsPage(const QString& name, QObject* page) override {
    return root_.newSettingsPage(name, page);
  }
  // Answers a question and creates no model. The const covers only this adapter, since a reference
  // member still gives full access to the root.
  bool favoriteIsNote(const QString& id) const override { return root_.favoriteIsNote(id); }
  QObject* newFavoritePage(QObject* home, const QString& id, QObject* page) override {
    return root_.newFavoritePage(home, id, page);
  }
  CallsPaneListModel* newCalls(QObject* home, QObject* page) override { return root_.newCalls(home, page); }
  // notes chooses between received notes (true) and received links (false).
  ReceivedListModel* newReceivedList(QObject* home, bool notes, QObject* page) override {
    return root_.newReceivedList(home, notes, page);
  }

 private:
  // A reference can't be reseated, so an adapter stays with one root for its whole life and can't
  // be assigned to.
  ApplicationRoot& root_;
};

// Adds the factories that DesktopPages asks for; shared pages such as moments go through
// RootScreenPages.
class RootDesktopPages final : public DesktopPages {
 public:
  explicit RootDesktopPages(ApplicationRoot& root) : root_(root) {}

  HomeModel* newHome() override { return root_.newHome(); }
  ContactListModel* newContacts(QObject* home, QObject* page) override {
    return root_.newContacts(home, page);
  }
  FavoriteListModel* newFavorites(QObject* home, QObject* page) override {
    return root_.newFavorites(home, page);
  }
  // Ends in the same settingsList as the mobile variant, with the mobile flag off.
  SettingsListModel* newSettingsList(QObject* home, QObject* page) override {
    return root_.newSettingsList(home, page);
  }
  AddFriendPaneModel* newAddFriend(QObject* home, QObject* page) override {
    return root_.newAddFriend(home, page);
  }
  QObject* newBackupPage(QObject* home, const QStringList& key, QObject* page) override {
    return root_.newBackupPage(home, key, page);
  }
  FriendInfoModel* newFriendInfo(QObject* home, const QString& sid, QObject* page) override {
    return root_.newFriendInfo(home, sid, page);
  }
  // Differs from newFriendInfo in also taking the pane, which again stands before the page.
  FriendInfoModel* newPanelFriendInfo(QObject* home, const QString& sid, QObject* pane,
                                      QObject* page) override {
    return root_.newPanelFriendInfo(home, sid, pane, page);
  }
  GroupInfoModel* newGroupInfo(QObject* home, const QString& gid, QObject* pane, QObject* page) override {
    return root_.newGroupInfo(home, gid, pane, page);
  }
  // Two strings and then two QObject pointers: gid before sid, pane before page. The types won't
  // reveal a mistake in either pair.
  MemberInfoModel* newMemberInfo(const QString& gid, const QString& sid, QObject* pane,
                                 QObject* page) override {
    return root_.newMemberInfo(gid, sid, pane, page);
  }
  MoveOutFlow* newMoveOut(QObject* page) override { return root_.newMoveOut(page); }
  MoveInModel* newMoveIn(QObject* home, QObject* page) override { return root_.newMoveIn(home, page); }

 private:
  ApplicationRoot& root_;
};

// The phone counterpart of RootDesktopPages. Several overrides drop parameters that the desktop
// versions have, such as the pane for group and member info.
class RootMobilePages final : public MobilePages {
 public:
  explicit RootMobilePages(ApplicationRoot& root) : root_(root) {}

  MobileHomeModel* newMobileHome(QObject* page) override { return root_.newMobileHome(page); }
  // Leaves out the layout argument, so the root decides which layout applies.
  ContactListModel* newMobileContacts(QObject* home, QObject* page) override {
    return root_.newMobileContacts(home, page);
  }
  ContactListModel* newMobileContactSearch(QObject* home, QObject* page) override {
    // The one override that has no root factory of its own name: search is the mobile contact list
    // with the phoneSearch layout, so a change to newMobileContacts affects both.
    return root_.newMobileContacts(home, page, ContactLayout::phoneSearch);
  }
  FriendInfoModel* newMobileFriendInfo(QObject* home, const QString& sid, QObject* page) override {
    return root_.newMobileFriendInfo(home, sid, page);
  }
  AddFriendScreenModel* newAddFriendScreen(QObject* home, QObject* page) override {
    return root_.newAddFriendScreen(home, page);
  }
  NewCallPageModel* newCallPage(bool video, QObject* page) override { return root_.newCallPage(video, page); }
  FavoritesScreenModel* newMobileFavorites(QObject* home, QObject* page) override {
    return root_.newMobileFavorites(home, page);
  }
  QObject* newMobileBackupPage(QObject* home, const QStringList& key, QObject* page) override {
    return root_.newMobileBackupPage(home, key, page);
  }
  MultiSendDetailListModel* newMobileMultiSendDetail(const QString& recordId, QObject* page) override {
    return root_.newMobileMultiSendDetail(recordId, page);
  }
  GroupInfoModel* newMobileGroupInfo(const QString& gid, QObject* page) override {
    return root_.newMobileGroupInfo(gid, page);
  }
  MemberInfoModel* newMobileMemberInfo(const QString& gid, const QString& sid, QObject* page) override {
    return root_.newMobileMemberInfo(gid, sid, page);
  }
  GroupInviteModel* newGroupInvite(const QString& gid, QObject* page) override {
    return root_.newGroupInvite(gid, page);
  }
  // The key decides whether the tiles cover the timeline, one moment or one friend's moments. A
  // moment that is no longer alive or a friend who is not in the account yields nullptr.
  MomentTilesModel* newMomentTiles(QObject* home, const QStringList& key, QObject* page) override {
    return root_.newMomentTiles(home, key, page);
  }
  // Gets a composer set up with a phone contact picker, which the composer from newMomentPage is
  // not given.
  MomentComposerModel* newMobileMomentComposer(QObject* home, QObject* page) override {
    return root_.newMobileMomentComposer(home, page);
  }
  // Shares its checks with the desktop list, so it too returns nullptr without a HomeModel,
  // preferences or page.
  SettingsListModel* newMobileSettings(QObject* home, QObject* page) override {
    return root_.newMobileSettings(home, page);
  }
  // Returns nullptr when there is no master identity, even if the page is valid.
  NoteEditModel* newIdentityNoteEdit(QObject* page) override { return root_.newIdentityNoteEdit(page); }
  MoveOutFlow* newMobileMoveOut(QObject* page) override { return root_.newMobileMoveOut(page); }
  // Needs no home, while the desktop newMoveIn does.
  MoveInModel* newMobileMoveIn(QObject* page) override { return root_.newMobileMoveIn(page); }

 private:
  ApplicationRoot& root_;
};

}  // namespace velaro::app
