#pragma once

#include <QMap>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

#include <qcoro/qcorotask.h>

#include "chat/site_previews.h"
#include "models/link_preset.h"
#include "screens/kit/dialog_model.h"

namespace velaro::app {

class Clipboard;
class WindowUiHost;

// What the login dialog closed with: the login to attach (none removes it)
// and, when a used configuration was shared as it is, that configuration.
// The phone's sheet also gives its address text as typed and the used
// configuration it loaded, which the link then replaces in the history.
struct LinkAuthResult {
  std::optional<models::LinkAuthDraft> auth;
  std::optional<models::LinkPreset> shared;
  std::optional<QString> url;
  std::optional<models::LinkPreset> edited;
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
  Q_PROPERTY(QVariantList presets READ presets NOTIFY changed)
  Q_PROPERTY(QVariantMap sites READ sites NOTIFY sitesChanged)
  Q_PROPERTY(bool hasUsed READ hasUsed NOTIFY changed)
  Q_PROPERTY(bool addressOffered READ addressOffered CONSTANT)
  Q_PROPERTY(QString urlLabel READ urlLabel NOTIFY textsChanged)
  Q_PROPERTY(QString urlPlaceholder READ urlPlaceholder CONSTANT)
  Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY changed)
  Q_PROPERTY(QString urlError READ urlError NOTIFY changed)
  Q_PROPERTY(bool urlFirst READ urlFirst CONSTANT)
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
  // Shared with the link dialog: what is deleted here is gone there too.
  using UsedList = std::shared_ptr<QList<models::LinkPreset>>;
  using Forget = std::function<void(const models::LinkPreset&)>;
  static constexpr int kMaxExtLength = 2048;

  LinkAuthDialogModel(RootTokens rootTokens, std::optional<models::LinkAuthDraft> current, UsedList used,
                      const Clipboard* clipboard, QObject* parent);

  // The phone's sheet: the link's address to edit here too (the bare
  // "https://" when empty), and the used configurations listed on a sheet
  // of their own, where they can be deleted. Before it is shown.
  void offerAddress(WindowUiHost& ui, const QString& address, Forget forget);
  // The used configurations' page names and icons from the preview cache,
  // here and in their list; none: their hosts.
  void previewSites(LinkMetaCache* cache);

  QString kind() const override { return QStringLiteral("link-auth"); }
  QString title() const;
  QString presetsLabel() const;
  // {"url", "site", "meta"} per used configuration.
  QVariantList presets() const;
  // chat::SitePreviews::sites of the used configurations' addresses.
  QVariantMap sites() const { return sites_->sites(); }
  bool hasUsed() const { return !used_->isEmpty(); }
  bool addressOffered() const { return ui_ != nullptr; }
  QString urlLabel() const;
  QString urlPlaceholder() const { return QStringLiteral("https://example.com"); }
  QString url() const { return url_; }
  // A full address typed or pasted after the starting "https://" keeps one scheme.
  void setUrl(const QString& text);
  // "网址格式不对" once the address is neither empty, the bare start nor an address.
  QString urlError() const;
  // The address takes the focus when it is not one yet, else the root token.
  bool urlFirst() const { return urlFirst_; }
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
  // The phone's list of the used configurations: share one, load one for
  // editing, or delete.
  Q_INVOKABLE void pickPreset();
  QCoro::Task<void> pickingPreset();
  Q_INVOKABLE void done();
  Q_INVOKABLE void cancel() { dismiss(); }

  static LinkAuthResult resultOf(const QVariant& result) { return result.value<LinkAuthResult>(); }

 signals:
  void changed();
  void sitesChanged();

 private:
  // The callback and extra data as they go with the login: empty while the
  // section is closed, and the bare "https://" is no callback.
  QString effectiveCallback() const;
  QString effectiveExt() const;
  bool valid(int row) const { return row >= 0 && row < used_->size(); }
  bool badUrl() const;
  void loadPreset(const models::LinkPreset& preset);

  RootTokens rootTokens_;
  UsedList used_;
  chat::SitePreviews* sites_;
  LinkMetaCache* cache_ = nullptr;
  WindowUiHost* ui_ = nullptr;
  Forget forget_;
  QString url_;
  bool urlFirst_ = false;
  std::optional<models::LinkPreset> edited_;
  const Clipboard* clipboard_;
  QString token_;
  int lifetime_ = 1;
  bool extra_ = false;
  QString callback_;
  QString ext_;
};

}  // namespace velaro::app
