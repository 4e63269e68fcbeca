#pragma once

#include <qcoro/qcorotask.h>

#include <functional>

#include "reports/reporters.h"
#include "screens/kit/dialog_model.h"
#include "screens/kit/window_ui_host.h"

namespace velaro::app {

// The report question as a desktop dialog: the text, the blocking box when
// a person is reported, and "写邮件", which closes with the box's state.
class ReportDialogModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the dialog layer")
  Q_PROPERTY(QString title READ title CONSTANT)
  Q_PROPERTY(QString text READ text CONSTANT)
  Q_PROPERTY(bool offersBlock READ offersBlock CONSTANT)
  Q_PROPERTY(QString blockLabel READ blockLabel NOTIFY textsChanged)
  Q_PROPERTY(bool block READ block WRITE setBlock NOTIFY blockChanged)
  Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY textsChanged)
  Q_PROPERTY(QString cancelLabel READ cancelLabel NOTIFY textsChanged)

 public:
  explicit ReportDialogModel(ReportQuestion question, QObject* parent = nullptr);

  QString kind() const override { return QStringLiteral("report"); }
  QString title() const { return question_.title; }
  QString text() const { return question_.text; }
  bool offersBlock() const { return question_.offersBlock; }
  static QString blockLabel();
  bool block() const { return block_; }
  void setBlock(bool block);
  static QString confirmLabel();
  static QString cancelLabel();

  Q_INVOKABLE void confirm() { finish(block_); }
  Q_INVOKABLE void cancel() { dismiss(); }

 signals:
  void blockChanged();

 private:
  ReportQuestion question_;
  bool block_;
};

// Asks through that dialog on the window's UI host, as the phone's sheet
// while onPhone says so.
class WindowReportQuestions final : public ReportQuestions {
 public:
  explicit WindowReportQuestions(WindowUiHost& ui, std::function<bool()> onPhone = {})
      : ui_(ui), onPhone_(std::move(onPhone)) {}
  QCoro::Task<std::optional<bool>> ask(ReportQuestion question) override;

 private:
  WindowUiHost& ui_;
  std::function<bool()> onPhone_;
};

}  // namespace velaro::app
