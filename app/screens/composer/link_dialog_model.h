#pragma once

#include <QStringList>
#include <QVariantList>
#include <optional>

#include <qcoro/qcorotask.h>

#include "chat/link_compose.h"
#include "screens/composer/link_auth_dialog_model.h"
#include "screens/kit/dialog_model.h"

namespace velaro::app {

class Clipboard;
class WindowUiHost;

// The web address to send: the address field with its site name and format
// error, a plain paste and, where logins are offered, pasting whole link
// settings and the login dialog. Closes with a chat::LinkCompose. The phone's
// sheet adds a step back to the history list, the addresses used before and
// "完成" in place of "发送" and "取消".
class LinkDialogModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the chat sheets")
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString fieldLabel READ fieldLabel NOTIFY textsChanged)
  Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
  Q_PROPERTY(QString pasteLabel READ pasteLabel NOTIFY textsChanged)
  Q_PROPERTY(QString pasteAllLabel READ pasteAllLabel NOTIFY textsChanged)
  Q_PROPERTY(QString sendLabel READ sendLabel NOTIFY textsChanged)
  Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY textsChanged)
  Q_PROPERTY(QString advancedLabel READ advancedLabel NOTIFY textsChanged)
  Q_PROPERTY(QString doneLabel READ doneLabel NOTIFY textsChanged)
  Q_PROPERTY(QString usedUrlsLabel READ usedUrlsLabel NOTIFY textsChanged)
  Q_PROPERTY(bool offersLogin READ offersLogin CONSTANT)
  Q_PROPERTY(bool canGoBack READ canGoBack CONSTANT)
  Q_PROPERTY(bool hasAddresses READ hasAddresses CONSTANT)
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY changed)
  Q_PROPERTY(QString siteName READ siteName NOTIFY changed)
  Q_PROPERTY(QString urlError READ urlError NOTIFY changed)
  Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
  Q_PROPERTY(bool hasAuth READ hasAuth NOTIFY changed)

 public:
  // Editing a history entry starts from its address and login. Without
  // root tokens no login is offered; used: the history entries with a login.
  LinkDialogModel(WindowUiHost& ui, const Clipboard* clipboard, std::optional<models::LinkPreset> edited,
                  std::optional<LinkAuthDialogModel::RootTokens> rootTokens, QList<models::LinkPreset> used,
                  QObject* parent);

  // The phone's steps, before it is shown: the addresses sent before (each
  // once), whether "网址" leads back to the history list, and the flow's
  // delete of a history entry, which the login sheet's list offers.
  struct SheetSteps {
    QStringList addresses;
    bool back = false;
    LinkAuthDialogModel::Forget forget;
  };
  void offerSheetSteps(SheetSteps steps);
  // Where the login dialog and the used addresses take the sites' page
  // names and icons; none: their hosts.
  void previewSites(LinkMetaCache* cache) { sites_ = cache; }

  QString kind() const override { return QStringLiteral("link"); }
  QString title() const;
  QString fieldLabel() const;
  QString placeholder() const { return QStringLiteral("https://example.com"); }
  QString pasteLabel() const;
  QString pasteAllLabel() const;
  QString sendLabel() const;
  QString cancelLabel() const;
  QString advancedLabel() const;
  QString doneLabel() const;
  QString usedUrlsLabel() const;
  bool offersLogin() const { return rootTokens_.has_value(); }
  bool canGoBack() const { return steps_.back; }
  bool hasAddresses() const { return !steps_.addresses.isEmpty(); }

  QString url() const { return url_; }
  // A typed edit; a full address typed or pasted after the starting
  // "https://" keeps one scheme.
  void setUrl(const QString& text);
  QString siteName() const;
  // "网址格式不对" once the text is neither empty, the bare start nor an address.
  QString urlError() const;
  bool canSend() const { return normalized().has_value(); }
  bool hasAuth() const { return auth_.has_value(); }
  const std::optional<models::LinkAuthDraft>& auth() const { return auth_; }

  // The clipboard's text replaces the address; an empty clipboard changes nothing.
  Q_INVOKABLE void paste();
  // Link settings from the clipboard set the address and the login (on the
  // phone they no longer replace the entry being edited); a text that is
  // not settings shows why and changes nothing.
  Q_INVOKABLE void pasteAll();
  // Closes with the back marker when a step back exists.
  Q_INVOKABLE void back();
  // The phone's list of the addresses used before: the one chosen replaces the field.
  Q_INVOKABLE void pickUrl();
  QCoro::Task<void> pickingUrl();
  // The login dialog: its settings replace the attached ones and, with a
  // valid address, send at once; a shared configuration is sent as it is.
  Q_INVOKABLE void advanced();
  QCoro::Task<void> editLogin();
  Q_INVOKABLE void send();
  Q_INVOKABLE void cancel() { dismiss(); }

  static chat::LinkCompose composeOf(const QVariant& result) { return result.value<chat::LinkCompose>(); }

 signals:
  void changed();

 private:
  std::optional<QString> normalized() const;
  std::optional<QString> clipboardText() const;

  WindowUiHost& ui_;
  const Clipboard* clipboard_;
  std::optional<models::LinkPreset> edited_;
  std::optional<LinkAuthDialogModel::RootTokens> rootTokens_;
  LinkAuthDialogModel::UsedList used_;
  SheetSteps steps_;
  LinkMetaCache* sites_ = nullptr;
  QString url_;
  std::optional<models::LinkAuthDraft> auth_;
};

}  // namespace velaro::app
