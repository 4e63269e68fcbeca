#pragma once

class QFileDialog;

namespace velaro::app {

// Puts the dialog over the program's active window, as its transient child:
// a dialog without a parent widget would open centred on the screen, away
// from a window as small as the phone's.
void placeOverActiveWindow(QFileDialog& dialog);

}  // namespace velaro::app
