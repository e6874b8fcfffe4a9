#pragma once
// What only an X11 window manager can say about the frame it puts around a window.

#include <QMargins>
#include <optional>

class QWindow;

// Whether the program runs on a Wayland compositor, which places every window itself.
bool auf_wayland();

// The frame the window manager has set on the native window (_NET_FRAME_EXTENTS); none off X11 or while
// it has set none.
std::optional<QMargins> x11_rahmen_ablesen(QWindow* fenster);

// Before the window is first shown: asks the window manager for the frame it will put around the window
// (_NET_REQUEST_FRAME_EXTENTS) and waits for the answer a short while, so that the client rectangle is right
// from the first map. None off X11, when the window manager doesn't offer it, or doesn't answer in time.
std::optional<QMargins> x11_rahmen_erfragen(QWindow* fenster);
