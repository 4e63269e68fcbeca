#pragma once

#include <QMap>
#include <QVariantList>
#include <optional>

#include "models/link_preset.h"
#include "screens/kit/dialog_model.h"

namespace velaro::app {

class Clipboard;

// What the login dialog closed with: the login to attach (none removes it)
// and, when a used configuration was shared as it is, that configuration.
struct LinkAuthResult {
  std::optional<models::LinkAuthDraft> auth;
  std::optional<models::LinkPreset> shared;
};

// The login settings of a link: a root token, one of the offered lifetimes
// and, behind "扩展", a callback and extra data. The configurations used
// before can be loaded into the form or shared again at once.
class LinkAuthDialogModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the link dialog")
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString presetsLabel READ presetsLabel NOTIFY textsChanged)
  Q_PROPERTY(QVariantList presets READ presets CONSTANT)
  Q_PROPERTY(QString shareLabel READ shareLabel NOTIFY textsChanged)
  Q_PROPERTY(QString tokenLabel READ tokenLabel NOTIFY textsChanged)
  Q_PROPERTY(QString lifetimeLabel READ lifetimeLabel NOTIFY textsChanged)
  Q_PROPERTY(QVariantList lifetimes READ lifetimes NOTIFY textsChanged)
  Q_PROPERTY(QString extraLabel READ extraLabel NOTIFY textsChanged)
  Q_PROPERTY(QString callbackLabel READ callbackLabel NOTIFY textsChanged)
  Q_PROPERTY(QString callbackPlaceholder READ callbackPlaceholder CONSTANT)
  Q_PROPERTY(QString clearLabel READ clearLabel NOTIFY textsChanged)
  Q_PROPERTY(QString pasteLabel READ pasteLabel NOTIFY textsChanged)
  Q_PROPERTY(QString extLabel READ extLabel NOTIFY textsChanged)
  Q_PROPERTY(QString doneLabel READ doneLabel NOTIFY textsChanged)
  Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY textsChanged)
  Q_PROPERTY(QString token READ token WRITE setToken NOTIFY changed)
  Q_PROPERTY(QString tokenError READ tokenError NOTIFY changed)
  Q_PROPERTY(int lifetime READ lifetime NOTIFY changed)
  Q_PROPERTY(bool extra READ extra NOTIFY changed)
  Q_PROPERTY(QString callback READ callback WRITE setCallback NOTIFY changed)
  Q_PROPERTY(QString callbackError READ callbackError NOTIFY changed)
  Q_PROPERTY(bool canClearCallback READ canClearCallback NOTIFY changed)
  Q_PROPERTY(QString ext READ ext WRITE setExt NOTIFY changed)
  Q_PROPERTY(bool canFinish READ canFinish NOTIFY changed)

 public:
  // Root tokens used before with the lifetime last used, in seconds (0 for
  // none); the used configurations all carry a root token.
  using RootTokens = QMap<QString, qint64>;
  static constexpr int kMaxExtLength = 2048;

  LinkAuthDialogModel(RootTokens rootTokens, std::optional<models::LinkAuthDraft> current,
                      QList<models::LinkPreset> used, const Clipboard* clipboard, QObject* parent);

  QString kind() const override { return QStringLiteral("link-auth"); }
  QString title() const;
  QString presetsLabel() const;
  // {"site", "meta"} per used configuration.
  QVariantList presets() const;
  QString shareLabel() const;
  QString tokenLabel() const;
  QString lifetimeLabel() const;
  // {"index", "label"} per offered lifetime.
  QVariantList lifetimes() const;
  QString extraLabel() const;
  QString callbackLabel() const;
  QString callbackPlaceholder() const { return QStringLiteral("https://example.com/callback"); }
  QString clearLabel() const;
  QString pasteLabel() const;
  QString extLabel() const;
  QString doneLabel() const;
  QString cancelLabel() const;

  QString token() const { return token_; }
  // Picks the lifetime last used with a known token.
  void setToken(const QString& text);
  // "请输入口令" while a callback is set and the token is empty.
  QString tokenError() const;
  int lifetime() const { return lifetime_; }
  bool extra() const { return extra_; }
  QString callback() const { return callback_; }
  // A full address typed or pasted after the starting "https://" keeps one scheme.
  void setCallback(const QString& text);
  // "回调地址要以 https:// 开头" for a callback that is not a valid one.
  QString callbackError() const;
  bool canClearCallback() const { return callback_ != QLatin1String("https://"); }
  QString ext() const { return ext_; }
  // Cut at kMaxExtLength code points.
  void setExt(const QString& text);
  bool canFinish() const;

  Q_INVOKABLE void chooseLifetime(int index);
  Q_INVOKABLE void toggleExtra();
  Q_INVOKABLE void clearCallback();
  // The clipboard's trimmed text replaces the callback; an empty one changes nothing.
  Q_INVOKABLE void pasteCallback();
  // Loads a used configuration into the form.
  Q_INVOKABLE void load(int row);
  // Closes with a used configuration as it is.
  Q_INVOKABLE void share(int row);
  Q_INVOKABLE void done();
  Q_INVOKABLE void cancel() { dismiss(); }

  static LinkAuthResult resultOf(const QVariant& result) { return result.value<LinkAuthResult>(); }

 signals:
  void changed();

 private:
  // The callback and extra data as they go with the login: empty while the
  // section is closed, and the bare "https://" is no callback.
  QString effectiveCallback() const;
  QString effectiveExt() const;
  bool valid(int row) const { return row >= 0 && row < used_.size(); }

  RootTokens rootTokens_;
  QList<models::LinkPreset> used_;
  const Clipboard* clipboard_;
  QString token_;
  int lifetime_ = 1;
  bool extra_ = false;
  QString callback_;
  QString ext_;
};

}  // namespace velaro::app
