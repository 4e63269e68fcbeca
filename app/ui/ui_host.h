#pragma once

#include <qcoro/qcorotask.h>

#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

namespace velaro::app {

// A confirmation question. The content is plain text shown start-aligned.
struct ConfirmRequest {
  QString title;  // empty for none
  QString content;
  QString confirmLabel;  // shown as passed: the caller localises it
  bool destructive = false;
  QString icon;  // icon name, empty for none
};

// A one-field text question; see TextDialogModel for the rules.
struct TextDialogRequest {
  QString title;
  QString action;
  QString initial;
  QString hint;
  QString tooLong;
  QString description;  // empty for none
  std::optional<int> maxRunes;
  bool allowEmpty = false;
  bool multiline = false;
  bool mustChange = false;
};

// One entry of a pop-up menu.
struct MenuEntry {
  QString label;
  QString icon;
  bool destructive = false;
  // Greyed and not choosable, with this reason as its tooltip.
  std::optional<QString> disabled;
};

// What screens ask of the window: dialogs, menus, snack bars and the blocking
// progress. Screens and services get it by reference; the desktop installs
// its dialogs (WindowUiHost), tests a scripted fake. Results: nullopt means
// dismissed (Escape, a click outside) without a choice.
class UiHost {
 public:
  virtual ~UiHost() = default;
  // true confirmed, false cancelled.
  virtual QCoro::Task<std::optional<bool>> confirm(ConfirmRequest request) = 0;
  // The entered text, trimmed.
  virtual QCoro::Task<std::optional<QString>> textDialog(TextDialogRequest request) = 0;
  // The index of the chosen entry; an empty list gives nullopt at once.
  virtual QCoro::Task<std::optional<int>> menu(QPointF at, QList<MenuEntry> entries) = 0;
  // Replaces the bar shown now, if any.
  virtual void showSnack(const QString& text, qint64 durationMs) = 0;
  // A modal progress that cannot be dismissed; calls nest.
  virtual void beginProgress() = 0;
  virtual void endProgress() = 0;
};

}  // namespace velaro::app
