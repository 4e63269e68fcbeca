#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

#include "runtime/clock.h"
#include "screens/home/mobile_page_stack.h"
#include "screens/kit/dialog_list_model.h"
#include "ui/snack_controller.h"
#include "ui/ui_host.h"

// The meta-object code sees the menu whole.
Q_MOC_INCLUDE("screens/kit/menu_model.h")

class QQmlEngine;
class QJSEngine;

namespace velaro::app {

class MenuModel;

// The window's UiHost: the dialogs and sheets, the context menu, the floating
// snack bar and the progress overlay, shown by the window's root (QML
// singleton "WindowUi", one per engine). UI thread only; a dialog still
// open when it is destroyed never answers.
class WindowUiHost : public QObject, public UiHost {
  Q_OBJECT
  QML_NAMED_ELEMENT(WindowUi)
  QML_SINGLETON
  Q_PROPERTY(DialogListModel* dialogs READ dialogs CONSTANT)
  Q_PROPERTY(SnackController* snack READ snack CONSTANT)
  Q_PROPERTY(bool progressVisible READ progressVisible NOTIFY progressChanged)

 public:
  explicit WindowUiHost(Clock& clock, QObject* parent = nullptr);
  static WindowUiHost* create(QQmlEngine* engine, QJSEngine* scriptEngine);
  // The engine's UI host: the one installed, else one on the system clock.
  static WindowUiHost& of(QQmlEngine& engine);
  // Makes host the engine's UI host, its clock that of the QML elements;
  // before any QML uses it.
  static void install(QQmlEngine& engine, WindowUiHost& host);

  QCoro::Task<std::optional<bool>> confirm(ConfirmRequest request) override;
  QCoro::Task<std::optional<QString>> textDialog(TextDialogRequest request) override;
  QCoro::Task<std::optional<int>> menu(QPointF at, QList<MenuEntry> entries) override;
  void showSnack(const QString& text, qint64 durationMs) override;
  // The short message above the phone's open sheets: the snack bar's look,
  // 16 px from both edges, gone after 3 s; a new one replaces it.
  void showSheetToast(const QString& text);
  void beginProgress() override;
  void endProgress() override;

  // The right-click menu of a list row: the entries' labels, icons and
  // destructive flags ("label", "icon", "destructive"); the returned menu
  // signals chosen(index). None for an empty list.
  Q_INVOKABLE MenuModel* openMenu(qreal x, qreal y, const QVariantList& entries);

  // Shows a dialog of another module and gives its result once it closes;
  // the host owns it from here on.
  QCoro::Task<std::optional<QVariant>> show(DialogModel* dialog);

  // While shownBy lives (the phone's home), dialogs open on the phone's page
  // stack, above its pages, instead of over the window; except while a call
  // page covers the window (asked at each opening): those open over it.
  void showDialogsAmong(MobilePageStack& pages, QObject& shownBy, std::function<bool()> callPageShown);

  // The clock of the snack bar and of the dialogs' own times.
  Clock& clock() const { return clock_; }
  DialogListModel* dialogList() { return &dialogs_; }
  DialogListModel* dialogs() { return &dialogs_; }
  SnackController* snackController() { return &snack_; }
  SnackController* snack() { return &snack_; }
  bool progressVisible() const { return progressDepth_ > 0; }

 signals:
  void progressChanged();

 private:
  // Whether the next dialog goes to the phone's page stack rather than over the window.
  bool placesOnPhone() const;
  // On the phone's page stack or over the window.
  void place(DialogModel* dialog);

  std::unique_ptr<Clock> ownClock_;
  Clock& clock_;
  DialogListModel dialogs_;
  QPointer<MobilePageStack> phonePages_;
  QPointer<QObject> phoneShownBy_;
  std::function<bool()> callPageShown_;
  SnackController snack_;
  int progressDepth_ = 0;
};

}  // namespace velaro::app
