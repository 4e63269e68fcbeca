#pragma once

#include <QSet>
#include <QVariantList>

#include "bindings/messaging_records.h"
#include "desktop/dialog_model.h"
#include "models/accounts.h"

namespace velaro::app {

// The friends whose contact cards go into the conversation: the account's
// connected friends except the recipient, filtered by a search, several at
// once. Friends ticked before a search narrowed the list stay chosen.
// Closes with the chosen cards (QList<CardInfo>) in list order.
class ContactPickDialogModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the chat sheets")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString searchHint READ searchHint CONSTANT)
  Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
  Q_PROPERTY(QString cancelLabel READ cancelLabel CONSTANT)
  Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY changed)
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(QString countText READ countText NOTIFY changed)
  Q_PROPERTY(QString doneLabel READ doneLabel NOTIFY changed)
  Q_PROPERTY(bool canFinish READ canFinish NOTIFY changed)

 public:
  ContactPickDialogModel(const models::SubAccount& account, const QString& recipient, QObject* parent);

  QString kind() const override { return QStringLiteral("contact-pick"); }
  QString title() const;
  QString searchHint() const;
  QString emptyText() const;
  QString cancelLabel() const;
  QString search() const { return search_; }
  void setSearch(const QString& text);
  // {"sid", "name", "chosen"} per friend the search shows, in list order.
  QVariantList rows() const;
  QString countText() const;
  QString doneLabel() const;
  bool canFinish() const { return !chosen_.isEmpty(); }

  Q_INVOKABLE void toggle(const QString& sid);
  Q_INVOKABLE void done();
  Q_INVOKABLE void cancel() { dismiss(); }

  static QList<CardInfo> cardsOf(const QVariant& result) { return result.value<QList<CardInfo>>(); }

 signals:
  void changed();

 private:
  struct Candidate {
    CardInfo card;
    QString name;
    QString note;
  };
  bool matches(const Candidate& candidate) const;

  QList<Candidate> candidates_;
  QSet<QString> chosen_;
  QString search_;
};

}  // namespace velaro::app
