#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace velaro::app {

// The 24 numbered words in a grid of 4 columns, with the note above them
// when there is one, as PNG bytes.
QByteArray renderMnemonicImage(const QList<QString>& words, const QString& note);

}  // namespace velaro::app
