#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantList>

#include "ui/clipboard.h"
#include "state/app_state.h"
#include "ui/ui_host.h"

namespace velaro::app {

// Long enough to read the folder the notice names.
inline constexpr qint64 kKeptAsideNoticeMs = 10'000;

// The import step: 24 word cells that a typed space or a pasted phrase
// spreads over the following cells, checks that flag the faulty cells, and
// the identity added (its words not kept) when they pass; stored data the
// words could not open is named where it was moved.
class ImportModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QStringList cells READ cells NOTIFY cellsChanged)
  Q_PROPERTY(QVariantList flagged READ flaggedList NOTIFY cellsChanged)
  Q_PROPERTY(QString error READ error NOTIFY cellsChanged)
  Q_PROPERTY(int focusCell READ focusCell NOTIFY focusMoved)
  Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
  Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

 public:
  static constexpr int kCells = 24;

  ImportModel(AppState& state, UiHost& ui, Clipboard& clipboard, QObject* parent = nullptr);

  QStringList cells() const { return cells_; }
  QSet<int> flagged() const { return flagged_; }
  QVariantList flaggedList() const;
  QString error() const { return error_; }
  int focusCell() const { return focusCell_; }
  QString note() const { return note_; }
  void setNote(const QString& note);
  bool busy() const { return busy_; }

  // A cell's text as typed.
  Q_INVOKABLE void edit(int cell, const QString& text);
  Q_INVOKABLE void paste();
  Q_INVOKABLE void importWords();
  QCoro::Task<void> importTask();

 signals:
  void cellsChanged();
  void focusMoved();
  void noteChanged();
  void busyChanged();

 private:
  void fill(int start, const QList<QString>& words);
  void setBusy(bool busy);

  AppState& state_;
  UiHost& ui_;
  Clipboard& clipboard_;
  QStringList cells_;
  QSet<int> flagged_;
  QString error_;
  int focusCell_ = 0;
  QString note_;
  bool busy_ = false;
};

}  // namespace velaro::app
