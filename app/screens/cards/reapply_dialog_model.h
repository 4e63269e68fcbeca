#pragma once

#include <QVariantMap>

#include "models/accounts.h"
#include "screens/kit/dialog_model.h"

namespace velaro::app {

// "已断联，可以重新申请" and its kin: where a re-application to the friend stands.
QString reapplyStatus(const models::SubAccount& account, const models::Friend& contact, models::Time now);

// The greeting of a new friend request to a disconnected friend, 5 to 100
// characters (grapheme clusters) after trimming, starting from the last one
// used. Confirming closes with the trimmed greeting; cancelling with none.
class ReapplyDialogModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the card dialogs")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QVariantMap avatar READ avatar CONSTANT)
  Q_PROPERTY(QString status READ status CONSTANT)
  Q_PROPERTY(QString noteLabel READ noteLabel NOTIFY textsChanged)
  Q_PROPERTY(QString hint READ hint NOTIFY textsChanged)
  Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
  // Empty: no error.
  Q_PROPERTY(QString error READ error NOTIFY noteChanged)
  Q_PROPERTY(QString counter READ counter NOTIFY noteChanged)
  Q_PROPERTY(bool valid READ valid NOTIFY noteChanged)
  Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY textsChanged)
  Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY textsChanged)
  // The phone's sheet has a close button as well.
  Q_PROPERTY(QString closeLabel READ closeLabel NOTIFY textsChanged)

 public:
  static constexpr int kMinLength = 5;
  static constexpr int kMaxLength = 100;

  ReapplyDialogModel(const models::SubAccount& account, const models::Friend& contact, models::Time now,
                     QObject* parent);

  QString kind() const override { return QStringLiteral("reapply"); }
  QString title() const { return title_; }
  QVariantMap avatar() const { return avatar_; }
  QString status() const { return status_; }
  static QString noteLabel();
  static QString hint();
  QString note() const { return note_; }
  void setNote(const QString& note);
  QString error() const;
  QString counter() const;
  bool valid() const { return length_ >= kMinLength && length_ <= kMaxLength; }
  static QString cancelLabel();
  static QString confirmLabel();
  static QString closeLabel();

  // What the field keeps of a text: its first hundred characters.
  Q_INVOKABLE static QString limited(const QString& text);
  Q_INVOKABLE void cancel() { dismiss(); }
  Q_INVOKABLE void confirm();

 signals:
  void noteChanged();

 private:
  QString title_;
  QVariantMap avatar_;
  QString status_;
  QString note_;
  int length_ = 0;  // grapheme clusters of the trimmed note
};

}  // namespace velaro::app
