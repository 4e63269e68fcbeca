#pragma once

#include <QVariantList>
#include <functional>
#include <optional>

#include "chat/site_previews.h"
#include "models/link_preset.h"
#include "screens/kit/dialog_model.h"

namespace velaro::app {

// What the link history dialog closed with: an entry to send again as it
// is, an entry to edit first, or no entry for a new address.
struct LinkHistoryChoice {
  std::optional<models::LinkPreset> preset;
  bool edit = false;
};

// The addresses sent before, newest first, each with its login line: send
// again at once, edit, delete, or start a new address. Deleting the last
// entry goes on to a new address.
class LinkHistoryDialogModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the chat sheets")
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString newLabel READ newLabel NOTIFY textsChanged)
  Q_PROPERTY(QString editLabel READ editLabel NOTIFY textsChanged)
  Q_PROPERTY(QString deleteLabel READ deleteLabel NOTIFY textsChanged)
  Q_PROPERTY(QString shareLabel READ shareLabel NOTIFY textsChanged)
  Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY textsChanged)
  Q_PROPERTY(QString hint READ hint NOTIFY textsChanged)
  Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
  Q_PROPERTY(QVariantMap sites READ sites NOTIFY sitesChanged)
  Q_PROPERTY(bool addRow READ addRow CONSTANT)

 public:
  using Forget = std::function<void(const models::LinkPreset&)>;
  LinkHistoryDialogModel(QList<models::LinkPreset> history, Forget forget, QObject* parent);

  // The login sheet's "用过的配置": no add row, and deleting the last entry
  // closes the list without a choice. Before it is shown.
  void listUsedConfigurations() { usedConfigurations_ = true; }
  // The rows' page names and icons from the preview cache; none: their hosts.
  void previewSites(LinkMetaCache* cache) {
    if (cache) sites_->follow(*cache);
  }

  QString kind() const override { return QStringLiteral("link-history"); }
  bool addRow() const { return !usedConfigurations_; }
  QString title() const;
  QString newLabel() const;
  QString editLabel() const;
  QString deleteLabel() const;
  QString shareLabel() const;
  QString cancelLabel() const;
  QString hint() const;
  // {"url", "site", "meta", "lifetime", "callbackHost"} per entry; meta is
  // the login's line, its two parts apart for the phone; all empty without a login.
  QVariantList rows() const;
  // chat::SitePreviews::sites of the rows' addresses.
  QVariantMap sites() const { return sites_->sites(); }

  Q_INVOKABLE void share(int row);
  Q_INVOKABLE void edit(int row);
  Q_INVOKABLE void remove(int row);
  Q_INVOKABLE void newAddress() { finish(QVariant::fromValue(LinkHistoryChoice{})); }
  Q_INVOKABLE void cancel() { dismiss(); }

  static LinkHistoryChoice choiceOf(const QVariant& result) { return result.value<LinkHistoryChoice>(); }
  // The lifetime's label, then the callback's host when there is one.
  static QString loginLine(const models::LinkPreset& preset);
  // The callback's host (the callback itself when it does not parse); empty without one.
  static QString callbackHost(const models::LinkPreset& preset);

 signals:
  void rowsChanged();
  void sitesChanged();

 private:
  bool valid(int row) const { return row >= 0 && row < history_.size(); }

  QList<models::LinkPreset> history_;
  Forget forget_;
  bool usedConfigurations_ = false;
  chat::SitePreviews* sites_;
};

}  // namespace velaro::app
