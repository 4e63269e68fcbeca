#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QVariantList>

#include "media/outbox_entry.h"
#include "screens/moments/moment_page_services.h"
#include "screens/pickers/contact_picking.h"

namespace velaro::app {

// Writing a moment: a text and up to 9 pictures, then the audience (all
// friends, or friends picked), then publishing. A failure keeps the text and
// the pictures. On the desktop it is a pane that the published moment's
// detail replaces, and it tells when more pictures were picked than fit; on
// mobile a page that goes back once published, asking the audience in a
// sheet and the friends on the phone's picker page.
class MomentComposerModel : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title READ title NOTIFY textsChanged)
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
  // Each: name, picture (a file URL for a picture on disk, else empty).
  Q_PROPERTY(QVariantList files READ files NOTIFY changed)
  Q_PROPERTY(bool canAdd READ canAdd NOTIFY changed)
  Q_PROPERTY(bool canPublish READ canPublish NOTIFY changed)

 public:
  enum class Form { desktopPane, mobilePage };

  // Without a contact picker the friends are picked in the desktop's picker.
  MomentComposerModel(MomentPageServices services, AccountPtr account, Form form = Form::desktopPane,
                      ContactPicker pickContacts = {}, QObject* parent = nullptr);

  QString title() const;
  QString text() const { return text_; }
  void setText(const QString& text);
  QVariantList files() const;
  bool canAdd() const;
  bool canPublish() const;

  // A photo from the camera or pictures from the system's picker; what does
  // not fit is told.
  Q_INVOKABLE void add();
  Q_INVOKABLE void remove(int index);
  Q_INVOKABLE void publish();

 signals:
  void changed();
  void textsChanged();

 private:
  QCoro::Task<void> adding();
  // From the camera or the gallery (asked when there is a camera); none
  // when nothing came, failures told.
  QCoro::Task<std::optional<QList<media::PickedMedia>>> picking();
  QCoro::Task<void> publishing();
  QList<FriendPtr> candidates() const;
  QCoro::Task<std::optional<QList<FriendPtr>>> pickViewers(QList<FriendPtr> friends);

  MomentPageServices services_;
  AccountPtr account_;
  Form form_;
  ContactPicker pickContacts_;
  QString text_;
  QList<media::PickedMedia> picked_;
};

}  // namespace velaro::app
