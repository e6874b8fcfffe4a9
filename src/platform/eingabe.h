#pragma once
// The input method, chosen before Qt starts.

// On a Wayland display without an input method asked for: Qt's own compose input (dead keys and compose
// sequences, as on X11) instead of the compositor's text-input protocol. Qt 6.4 asks that protocol for the
// writing direction whenever an empty text field draws its caret, through the compositor's first seat,
// and crashes on a compositor without one (a headless one). A method the user asked for (QT_IM_MODULE) is
// left alone. Call before the QApplication is made.
void eingabemethode_vorwaehlen();
