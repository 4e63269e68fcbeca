#pragma once

#include <QList>
#include <QStringList>

#include "places/location_links.h"
#include "places/location_view.h"
#include "screens/kit/dialog_model.h"
#include "ui/clipboard.h"
#include "ui/ui_host.h"

namespace velaro::app {

// A received place in a dialog: the map centred on it, its name ("位置"
// without one), address and coordinates, one button per map application and
// "复制". It keeps nothing but what it shows and closes with no result.
class LocationDialogModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the location viewer")
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString closeTooltip READ closeTooltip NOTIFY textsChanged)
  Q_PROPERTY(QString heading READ heading NOTIFY textsChanged)
  Q_PROPERTY(QString address READ address CONSTANT)
  Q_PROPERTY(QString coordinates READ coordinates CONSTANT)
  Q_PROPERTY(double latitude READ latitude CONSTANT)
  Q_PROPERTY(double longitude READ longitude CONSTANT)
  Q_PROPERTY(int mapSpanMeters READ mapSpanMeters CONSTANT)
  Q_PROPERTY(QStringList openers READ openers CONSTANT)
  Q_PROPERTY(QString copyLabel READ copyLabel NOTIFY textsChanged)

 public:
  // The clipboard and the UI host outlive the dialog; the openers run on
  // after it has closed.
  LocationDialogModel(LocationInfo location, QList<MapOpener> openers, Clipboard& clipboard, UiHost& ui,
                      QObject* parent);

  QString kind() const override { return QStringLiteral("location"); }
  static QString title();
  static QString closeTooltip();
  QString heading() const;
  QString address() const { return location_.addr; }
  QString coordinates() const { return coordinatesText(location_); }
  double latitude() const { return location_.lat; }
  double longitude() const { return location_.lng; }
  static int mapSpanMeters() { return static_cast<int>(kLocationViewMeters); }
  // The map applications' labels, in order.
  QStringList openers() const;
  static QString copyLabel();

  // What "复制" puts on the clipboard: the name and the address when there
  // are any, and the coordinates, one a line.
  static QString copyText(const LocationInfo& location);

  // Opens the place in the map application at that index; a launch that
  // fails says nothing.
  Q_INVOKABLE void openWith(int index);
  Q_INVOKABLE void copy();
  Q_INVOKABLE void close() { dismiss(); }

 private:
  LocationInfo location_;
  QList<MapOpener> openers_;
  Clipboard& clipboard_;
  UiHost& ui_;
};

}  // namespace velaro::app
