#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

#include "runtime/clock.h"

// The bar of a chat's pinned messages: collapsed it shows the first one,
// expanded all of them with who pinned each; a tap jumps to a message and a
// hold of 3 s unpins it where the user may.
namespace velaro::app::chat {

struct PinnedEntry {
  QString id;        // the message id, also the row's key
  QString text;      // the message's one-line summary
  QString pinnedBy;  // display name; empty when not known
  bool canUnpin = false;
  bool operator==(const PinnedEntry&) const = default;
};

// "由 {p0} 置顶" with the name; empty without one.
QString pinnerLine(const PinnedEntry& entry);

// One per chat view; main thread only. Rows are keyed by message id.
class PinnedBarListModel : public QAbstractListModel {
  Q_OBJECT
  Q_PROPERTY(bool expanded READ expanded NOTIFY expandedChanged)
  Q_PROPERTY(int count READ count NOTIFY countChanged)

 public:
  static constexpr qint64 holdToUnpinMs = 3000;
  static constexpr double holdSlop = 10;

  enum Role {
    IdRole = Qt::UserRole + 1,  // the message id
    TextRole,                   // the one-line summary
    PinnerRole,                 // "由 … 置顶", or empty
    CanUnpinRole,               // whether a hold unpins it
  };

  explicit PinnedBarListModel(Clock& clock, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  // The thread's pins, in pin order; an empty list collapses the bar.
  void setEntries(const QList<PinnedEntry>& entries);
  const QList<PinnedEntry>& entries() const { return entries_; }
  bool expanded() const { return expanded_; }
  int count() const { return static_cast<int>(entries_.size()); }

  Q_INVOKABLE void expand();
  Q_INVOKABLE void collapse();
  // A tap on a row: an expanded bar collapses first, then the chat jumps.
  Q_INVOKABLE void choose(const QString& id);

  // Pointer on a row, at global positions.
  Q_INVOKABLE void press(const QString& id, QPointF at);
  Q_INVOKABLE void move(QPointF at);
  Q_INVOKABLE void release();

 signals:
  void expandedChanged();
  void countChanged();
  void jumpRequested(const QString& id);
  void unpinRequested(const QString& id);

 private:
  void setExpanded(bool expanded);
  const PinnedEntry* entry(const QString& id) const;

  Clock& clock_;
  QList<PinnedEntry> entries_;
  bool expanded_ = false;
  std::optional<QPointF> downAt_;
  Timer hold_;
};

}  // namespace velaro::app::chat
