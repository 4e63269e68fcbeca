#pragma once

#include <qcoro/qcorotask.h>

#include <QVariantList>
#include <optional>

#include "screens/kit/dialog_model.h"
#include "screens/kit/window_ui_host.h"

namespace velaro::app {

// Who may see a new moment: every friend (and the profile feed), or friends
// picked next. Closes with true for all, false for picking. A dialog on the
// desktop, a sheet from the bottom on mobile.
class MomentAudienceModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through chooseMomentAudience")
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  // Each: key, icon, title, subtitle.
  Q_PROPERTY(QVariantList options READ options NOTIFY textsChanged)
  Q_PROPERTY(bool sheet READ sheet CONSTANT)

 public:
  explicit MomentAudienceModel(bool sheet, QObject* parent = nullptr) : DialogModel(parent), sheet_(sheet) {}

  QString kind() const override { return QStringLiteral("moment-audience"); }
  QString title() const;
  QVariantList options() const;

  bool sheet() const { return sheet_; }

  Q_INVOKABLE void choose(const QString& key);

 private:
  bool sheet_;
};

// True: all friends; false: pick them; none: dismissed.
QCoro::Task<std::optional<bool>> chooseMomentAudience(WindowUiHost& ui, bool sheet = false);

}  // namespace velaro::app
