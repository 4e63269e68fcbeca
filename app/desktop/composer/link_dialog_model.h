#pragma once

#include <QVariantList>
#include <optional>

#include "chat/link_compose.h"
#include "desktop/dialog_model.h"

namespace velaro::app {

class Clipboard;
class UiHost;

// The web address to send: the address field with its site name and format
// error, a plain paste, pasting whole link settings, and the lifetime of an
// attached login. Closes with a chat::LinkCompose.
class LinkDialogModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the chat sheets")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString fieldLabel READ fieldLabel CONSTANT)
  Q_PROPERTY(QString placeholder READ placeholder CONSTANT)
  Q_PROPERTY(QString pasteLabel READ pasteLabel CONSTANT)
  Q_PROPERTY(QString pasteAllLabel READ pasteAllLabel CONSTANT)
  Q_PROPERTY(QString sendLabel READ sendLabel CONSTANT)
  Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
  Q_PROPERTY(QString lifetimeLabel READ lifetimeLabel CONSTANT)
  Q_PROPERTY(QVariantList lifetimes READ lifetimes CONSTANT)
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY changed)
  Q_PROPERTY(QString siteName READ siteName NOTIFY changed)
  Q_PROPERTY(QString urlError READ urlError NOTIFY changed)
  Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
  Q_PROPERTY(bool hasAuth READ hasAuth NOTIFY changed)
  Q_PROPERTY(int lifetime READ lifetime NOTIFY changed)

 public:
  // Editing a history entry starts from its address and login.
  LinkDialogModel(UiHost& ui, const Clipboard* clipboard, std::optional<models::LinkPreset> edited, QObject* parent);

  QString kind() const override { return QStringLiteral("link"); }
  QString title() const;
  QString fieldLabel() const;
  QString placeholder() const { return QStringLiteral("https://example.com"); }
  QString pasteLabel() const;
  QString pasteAllLabel() const;
  QString sendLabel() const;
  QString cancelLabel() const;
  QString lifetimeLabel() const;
  // {"index", "label"} per lifetime a login may have.
  QVariantList lifetimes() const;

  QString url() const { return url_; }
  // A typed edit; a full address typed or pasted after the starting
  // "https://" keeps one scheme.
  void setUrl(const QString& text);
  QString siteName() const;
  // "网址格式不对" once the text is neither empty, the bare start nor an address.
  QString urlError() const;
  bool canSend() const { return normalized().has_value(); }
  bool hasAuth() const { return auth_.has_value(); }
  // Index into the lifetimes; -1 without a login or for one not offered.
  int lifetime() const;

  // The clipboard's text replaces the address; an empty clipboard changes nothing.
  Q_INVOKABLE void paste();
  // Link settings from the clipboard set the address and the login; a text
  // that is not settings shows why and changes nothing.
  Q_INVOKABLE void pasteAll();
  Q_INVOKABLE void chooseLifetime(int index);
  Q_INVOKABLE void send();
  Q_INVOKABLE void cancel() { dismiss(); }

  static chat::LinkCompose composeOf(const QVariant& result) { return result.value<chat::LinkCompose>(); }

 signals:
  void changed();

 private:
  std::optional<QString> normalized() const;
  std::optional<QString> clipboardText() const;

  UiHost& ui_;
  const Clipboard* clipboard_;
  std::optional<models::LinkPreset> edited_;
  QString url_;
  std::optional<models::LinkAuthDraft> auth_;
};

}  // namespace velaro::app
