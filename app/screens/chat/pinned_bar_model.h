#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>

#include "chat/pinned_bar_list_model.h"

namespace velaro::app {

using chat::PinnedEntry;

// The desktop bar of pinned messages above a conversation: one pin at a time; a
// click jumps to it and moves on to the next, so clicks walk through all
// pins. The position survives new lists and is taken modulo their length.
class PinnedBarModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool visible READ visible NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString line READ line NOTIFY changed)
  Q_PROPERTY(bool canUnpin READ canUnpin NOTIFY changed)
  Q_PROPERTY(bool hasAll READ hasAll NOTIFY changed)
  Q_PROPERTY(QVariantList ticks READ ticks NOTIFY changed)
  Q_PROPERTY(QVariantList menuEntries READ menuEntries NOTIFY changed)

 public:
  // Ticks and their margins fill this height.
  static constexpr double kTicksHeight = 32;
  static constexpr int kMaxTicks = 4;

  explicit PinnedBarModel(QObject* parent = nullptr);

  void setEntries(QList<PinnedEntry> entries);
  const QList<PinnedEntry>& entries() const { return entries_; }
  int current() const;

  bool visible() const { return !entries_.isEmpty(); }
  // "置顶消息", with "2/3" from two pins on.
  QString title() const;
  // The shown pin's text, with " · " and its pinner when recorded.
  QString line() const;
  bool canUnpin() const;
  bool hasAll() const { return entries_.size() > 1; }
  // Each: height, marked.
  QVariantList ticks() const;
  // Each: label, icon, destructive.
  QVariantList menuEntries() const;

  // Jumps to the shown pin, then shows the next.
  Q_INVOKABLE void click();
  // The pin chosen in the menu of all pins: shown, then jumped to.
  Q_INVOKABLE void choose(int index);
  Q_INVOKABLE void unpinShown();

 signals:
  void changed();
  void jump(const QString& id);
  void unpin(const QString& id);

 private:
  QList<PinnedEntry> entries_;
  int index_ = 0;
};

}  // namespace velaro::app
