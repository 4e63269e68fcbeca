#pragma once

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <QStringList>

// The meta-object code sees the factories' models whole.
Q_MOC_INCLUDE("screens/account/move_in_model.h")
Q_MOC_INCLUDE("screens/account/move_out_flow.h")
Q_MOC_INCLUDE("screens/add_friend/add_friend_pane_model.h")
Q_MOC_INCLUDE("screens/contacts/contact_list_model.h")
Q_MOC_INCLUDE("screens/contacts/friend_info_model.h")
Q_MOC_INCLUDE("screens/favorites/favorite_list_model.h")
Q_MOC_INCLUDE("screens/group_info/group_info_model.h")
Q_MOC_INCLUDE("screens/group_info/member_info_model.h")
Q_MOC_INCLUDE("screens/home/home_model.h")
Q_MOC_INCLUDE("screens/settings/settings_list_model.h")

namespace velaro::app {

class AddFriendPaneModel;
class ContactListModel;
class FavoriteListModel;
class FriendInfoModel;
class GroupInfoModel;
class HomeModel;
class MemberInfoModel;
class MoveInModel;
class MoveOutFlow;
class SettingsListModel;

// The view models only the desktop's home makes, with its columns, panes
// and side panels: the application root implements it and hands it to the
// home. Ownership and the cases without a model are as on ScreenPages.
class DesktopPages : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("handed out by the application root")

 public:
  Q_INVOKABLE virtual HomeModel* newHome() = 0;
  // The columns beside the rail.
  Q_INVOKABLE virtual ContactListModel* newContacts(QObject* home, QObject* page) = 0;
  Q_INVOKABLE virtual FavoriteListModel* newFavorites(QObject* home, QObject* page) = 0;
  Q_INVOKABLE virtual SettingsListModel* newSettingsList(QObject* home, QObject* page) = 0;
  // The panes and the side panel of a conversation.
  Q_INVOKABLE virtual AddFriendPaneModel* newAddFriend(QObject* home, QObject* page) = 0;
  Q_INVOKABLE virtual QObject* newBackupPage(QObject* home, const QStringList& key, QObject* page) = 0;
  Q_INVOKABLE virtual FriendInfoModel* newFriendInfo(QObject* home, const QString& sid, QObject* page) = 0;
  Q_INVOKABLE virtual FriendInfoModel* newPanelFriendInfo(QObject* home, const QString& sid, QObject* pane,
                                                          QObject* page) = 0;
  Q_INVOKABLE virtual GroupInfoModel* newGroupInfo(QObject* home, const QString& gid, QObject* pane,
                                                   QObject* page) = 0;
  Q_INVOKABLE virtual MemberInfoModel* newMemberInfo(const QString& gid, const QString& sid, QObject* pane,
                                                     QObject* page) = 0;
  // The two sides of a device move.
  Q_INVOKABLE virtual MoveOutFlow* newMoveOut(QObject* page) = 0;
  Q_INVOKABLE virtual MoveInModel* newMoveIn(QObject* home, QObject* page) = 0;
};

}  // namespace velaro::app
