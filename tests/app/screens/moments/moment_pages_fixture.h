#pragma once

#include <QVariantMap>
#include <stdexcept>

#include "app/support/no_browser.h"
#include "moment_fixture.h"
#include "reports/reporters.h"
#include "screens/home/home_model.h"
#include "screens/kit/dialog_list_model.h"
#include "screens/kit/window_ui_host.h"
#include "screens/moments/moment_page_services.h"

// The moment pages of A (and B's, for its view of A's moments) over the
// real state and the played relay; dialogs open in a real desktop UI host
// and are answered through its list.
namespace velaro::app::testing {

// The moment pages' tests report nobody.
class IgnoredReports final : public UserReporter {
 public:
  QCoro::Task<bool> reportUser(QPointer<const QObject>, AccountPtr, QString, QString, QString) override {
    co_return false;
  }
};

class ScriptedMomentPicker final : public FilePicker {
 public:
  QCoro::Task<QList<media::PickedMedia>> pick(PickKind kind, bool multiple) override {
    asked.append({kind, multiple});
    if (fail) throw std::runtime_error("portal gone");
    co_return answer;
  }
  QList<std::pair<PickKind, bool>> asked;
  QList<media::PickedMedia> answer;
  bool fail = false;
};

// Keeps what each opening asked of it and closes at once.
class RecordedViewer final : public MediaViewerHost {
 public:
  QCoro::Task<void> showMediaViewer(MediaViewerRequest request) override {
    requests.append(std::move(request));
    co_return;
  }
  QList<MediaViewerRequest> requests;
};

class MomentPagesTest : public MomentTest {
 protected:
  MomentPageServices services() {
    return {
        .state = state(),
        .ui = ui_,
        .clock = clock_,
        .home = home_,
        .picker = picker_,
        .browser = browser_,
        .feedNote = feedNote_,
        .viewer = &viewer_};
  }
  // The newest open dialog as that model, or null.
  template <class Model>
  Model* topDialog() {
    DialogListModel* dialogs = ui_.dialogList();
    return dialogs->rowCount() == 0 ? nullptr : qobject_cast<Model*>(dialogs->at(dialogs->rowCount() - 1));
  }
  QString snack() { return ui_.snackController()->text(); }
  // A picked picture on disk-less bytes.
  static media::PickedMedia pickedPicture(const QString& name, qint64 size = 4) {
    const QByteArray bytes = png();
    return {.name = name, .mime = {}, .size = size, .path = {}, .read = [bytes]() -> QCoro::Task<QByteArray> {
              co_return bytes;
            }};
  }

  WindowUiHost ui_{clock_};
  HomeModel home_{state()};
  ScriptedMomentPicker picker_;
  NoBrowser browser_;
  OpenedFeedNote feedNote_;
  RecordedViewer viewer_;
  IgnoredReports reports_;
};

}  // namespace velaro::app::testing
