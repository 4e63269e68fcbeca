#pragma once

#include <qcoro/qcorotask.h>

#include <QVariantList>
#include <optional>

#include "desktop/desktop_ui_host.h"
#include "desktop/dialog_model.h"

namespace velaro::app {

// Who may see a new moment: every friend (and the profile feed), or friends
// picked next. Closes with true for all, false for picking.
class MomentAudienceModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through chooseMomentAudience")
  Q_PROPERTY(QString title READ title CONSTANT)
  // Each: key, icon, title, subtitle.
  Q_PROPERTY(QVariantList options READ options CONSTANT)

 public:
  using DialogModel::DialogModel;

  QString kind() const override { return QStringLiteral("moment-audience"); }
  QString title() const;
  QVariantList options() const;

  Q_INVOKABLE void choose(const QString& key);
};

// True: all friends; false: pick them; none: dismissed.
QCoro::Task<std::optional<bool>> chooseMomentAudience(DesktopUiHost& ui);

}  // namespace velaro::app
