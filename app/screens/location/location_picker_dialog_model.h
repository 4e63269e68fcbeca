/*
 * Gives QML a flat view of a LocationPicker. The getters read the picker afresh at each call and
 * keep no copy, so a single changed signal is enough to refresh the properties that depend on it,
 * while the fixed labels follow textsChanged instead. User input goes the other way, through the
 * invokable methods into the picker. The dialog ends either in send(), which finishes it with a
 * LocationInfo, or in close(), which dismisses it.
 */
#pragma once

#include <QVariantList>

#include "places/location_picker.h"
#include "screens/kit/dialog_model.h"
#include "screens/location/location_map_controller.h"

namespace velaro::app {

// "发送位置": the map with its pin at the centre, the bar that says why there
// is no position, the row that sends the current position or the centre,
// the places nearby and a search, in a dialog on the desktop or as a
// window-filling page on the phone. It closes with the chosen LocationInfo,
// or with none.
class LocationPickerDialogModel : public DialogModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("opened through the location picker")
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString searchHint READ searchHint NOTIFY textsChanged)
  Q_PROPERTY(QString closeTooltip READ closeTooltip NOTIFY textsChanged)
  Q_PROPERTY(QString locateTooltip READ locateTooltip NOTIFY textsChanged)
  Q_PROPERTY(QString nearbyTitle READ nearbyTitle NOTIFY textsChanged)
  Q_PROPERTY(QString noResultsText READ noResultsText NOTIFY textsChanged)
  Q_PROPERTY(LocationMapController* mapController READ mapController CONSTANT)
  Q_PROPERTY(bool searching READ searching NOTIFY changed)
  Q_PROPERTY(QString searchTooltip READ searchTooltip NOTIFY changed)
  Q_PROPERTY(bool barShown READ barShown NOTIFY changed)
  Q_PROPERTY(bool barIsFailure READ barIsFailure NOTIFY changed)
  Q_PROPERTY(QString barMessage READ barMessage NOTIFY changed)
  Q_PROPERTY(QString barButton READ barButton NOTIFY changed)
  // Where the map opens: the fix at its span, else the whole world.
  Q_PROPERTY(double mapLatitude READ mapLatitude NOTIFY changed)
  Q_PROPERTY(double mapLongitude READ mapLongitude NOTIFY changed)
  Q_PROPERTY(double mapMeters READ mapMeters NOTIFY changed)
  Q_PROPERTY(bool hasUser READ hasUser NOTIFY changed)
  Q_PROPERTY(double userLatitude READ userLatitude NOTIFY changed)
  Q_PROPERTY(double userLongitude READ userLongitude NOTIFY changed)
  Q_PROPERTY(double userAccuracy READ userAccuracy NOTIFY changed)
  Q_PROPERTY(bool firstRowLocating READ firstRowLocating NOTIFY changed)
  Q_PROPERTY(bool firstRowCurrent READ firstRowCurrent NOTIFY changed)
  Q_PROPERTY(QString firstRowTitle READ firstRowTitle NOTIFY changed)
  Q_PROPERTY(QString firstRowSubtitle READ firstRowSubtitle NOTIFY changed)
  Q_PROPERTY(bool firstRowEnabled READ firstRowEnabled NOTIFY changed)
  Q_PROPERTY(bool nearbyTitleShown READ nearbyTitleShown NOTIFY changed)
  Q_PROPERTY(bool nearbyLoading READ nearbyLoading NOTIFY changed)
  Q_PROPERTY(QVariantList nearby READ nearby NOTIFY changed)
  Q_PROPERTY(bool resultsShown READ resultsShown NOTIFY changed)
  Q_PROPERTY(QVariantList results READ results NOTIFY changed)

 public:
  // Fixed at construction. Within this class it only decides which name kind() reports; the picker
  // behaves the same in both forms.
  enum class Form { dialog, page };

  // Starts locating at once; the picker's source, places and clock outlive it.
  LocationPickerDialogModel(LocationSource& source, PlacesService& places, Clock& clock, QObject* parent,
                            Form form = Form::dialog);

  QString kind() const override {
    return form_ == Form::dialog ? QStringLiteral("location-picker") : QStringLiteral("mobile-location-picker");
  }
  static QString title();
  static QString searchHint();
  static QString closeTooltip();
  static QString locateTooltip();
  static QString nearbyTitle();
  static QString noResultsText();
  // Points at a member, so it is valid only as long as this model, and the property can be
  // CONSTANT.
  LocationMapController* mapController() { return &map_; }
  LocationPicker& picker() { return picker_; }

  bool searching() const { return picker_.searching(); }
  QString searchTooltip() const;
  bool barShown() const { return picker_.barShown(); }
  bool barIsFailure() const { return picker_.barIsFailure(); }
  QString barMessage() const { return picker_.barMessage(); }
  QString barButton() const { return picker_.barButton(); }
  // The three map values switch together on hasUser(). Without a fix they are latitude 20,
  // longitude 0 and 10,000,000 metres; with one, its own coordinates and the span metersForFix
  // works out for it.
  double mapLatitude() const { return hasUser() ? picker_.fix()->lat : 20.0; }
  double mapLongitude() const { return hasUser() ? picker_.fix()->lng : 0.0; }
  double mapMeters() const { return hasUser() ? LocationPicker::metersForFix(*picker_.fix()) : 10'000'000; }
  // Guards each use of the fix in the getters around it: picker_.fix() is an optional and must not
  // be dereferenced while empty.
  bool hasUser() const { return picker_.fix().has_value(); }
  // The zeros returned without a fix are also valid coordinates, so a reader has to check hasUser
  // before drawing the user's position.
  double userLatitude() const { return hasUser() ? picker_.fix()->lat : 0; }
  double userLongitude() const { return hasUser() ? picker_.fix()->lng : 0; }
  double userAccuracy() const { return hasUser() ? picker_.fix()->accuracy : 0; }
  // This and firstRowCurrent are never both true; when both are false the row is in neither of
  // these two states.
  bool firstRowLocating() const { return picker_.firstRow() == LocationPicker::FirstRow::locating; }
  bool firstRowCurrent() const { return picker_.firstRow() == LocationPicker::FirstRow::current; }
  QString firstRowTitle() const { return picker_.firstRowTitle(); }
  QString firstRowSubtitle() const { return picker_.firstRowSubtitle(); }
  bool firstRowEnabled() const { return picker_.firstRowEnabled(); }
  bool nearbyTitleShown() const { return picker_.nearbyTitleShown(); }
  // True only while there is nothing to show yet. If 5 places are still listed while a new look-up
  // runs, this stays false and the rows remain on view.
  bool nearbyLoading() const { return picker_.loadingNearby() && picker_.nearby().isEmpty(); }
  // Rows of "title" and "subtitle".
  QVariantList nearby() const;
  // Tells whether a result list exists, not whether it has rows: an empty list still counts as
  // shown, with results() giving no rows, whereas no list at all gives false.
  bool resultsShown() const { return picker_.results().has_value(); }
  QVariantList results() const;

  Q_INVOKABLE void toggleSearch() { picker_.toggleSearch(); }
  Q_INVOKABLE void setQuery(const QString& text) { picker_.setQuery(text); }
  Q_INVOKABLE void runBarAction() { picker_.runBarAction(); }
  Q_INVOKABLE void locate() { picker_.locateButton(); }
  // Takes the map's coordinates back to the picker; the opposite direction is the picker's
  // mapMoveRequested signal, which ends in map_.moveTo.
  Q_INVOKABLE void mapIdle(double latitude, double longitude) { picker_.mapIdle(latitude, longitude); }
  Q_INVOKABLE void sendFirstRow();
  Q_INVOKABLE void sendNearby(int index);
  Q_INVOKABLE void sendResult(int index);
  Q_INVOKABLE void close() { dismiss(); }

 signals:
  void changed();

 private:
  // The one place where the dialog finishes with a value. The caller reads a LocationInfo back out
  // of the QVariant, so the type wrapped here must stay the same as the one read there.
  void send(const LocationInfo& chosen);

  Form form_;
  // Declared before picker_, so it is built first and destroyed last: the picker's map move
  // handler uses it and must not find it gone.
  LocationMapController map_;
  LocationPicker picker_;
};

}  // namespace velaro::app
