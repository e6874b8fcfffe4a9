#pragma once
// What only an X11 window manager can say about the frame it puts around a window.

#include <QAbstractNativeEventFilter>
#include <QMargins>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QWindow;

// Whether the program runs on a Wayland compositor, which places every window itself.
bool auf_wayland();

// The frame the window manager has set on the native window (_NET_FRAME_EXTENTS), turned from its device
// pixels into logical ones (rahmen_logisch); none off X11 or while it has set none. Every frame handed on
// below is in logical pixels too.
std::optional<QMargins> x11_rahmen_ablesen(QWindow* fenster);

// Where the X server has the native window's client area now, in logical pixels of the root window; none off
// X11. Qt's own geometry may still hold a place from before the window manager framed the window (KDE's
// first configure after the map put the client at (0, 0) of a frame still 1 x 1).
std::optional<QPoint> x11_klient_lage(QWindow* fenster);

// Before the window is first shown: asks the window manager for the frame it will put around the window
// (_NET_REQUEST_FRAME_EXTENTS). Its answer comes as a change of the frame; nothing waits for it here. False
// off X11 and where the window manager doesn't offer it.
bool x11_rahmen_anfragen(QWindow* fenster);

// Hands on every frame the window manager sets on a native window, for as long as it lives. While
// antwort_erwartet says the question for the frame is out, a synthetic configure of the window is swallowed:
// a window manager answers with one for the window it would manage at (0, 0) (openbox), and Qt would take it
// for the unmapped window's place.
class X11RahmenBeobachter : public QAbstractNativeEventFilter {
  public:
    X11RahmenBeobachter(QWindow* fenster, std::function<void(const QMargins&)> melden,
                        std::function<bool()> antwort_erwartet);
    ~X11RahmenBeobachter() override;
    bool nativeEventFilter(const QByteArray& art, void* nachricht, qintptr* ergebnis) override;

  private:
    QWindow* fenster_;
    std::uint32_t name_;
    std::function<void(const QMargins&)> melden_;
    std::function<bool()> antwort_erwartet_;
};

// A watcher of fenster's frame; none off X11.
std::unique_ptr<X11RahmenBeobachter> x11_rahmen_beobachten(QWindow* fenster,
                                                           std::function<void(const QMargins&)> melden,
                                                           std::function<bool()> antwort_erwartet);

// A window manager that leaves the question for the frame unanswered (fluxbox) frames a window only once it
// manages it: a small window mapped iconified, which it manages but never shows, has the frame. Hands on
// that frame; the window goes with the object.
class X11RahmenProbe : public QAbstractNativeEventFilter {
  public:
    explicit X11RahmenProbe(std::function<void(const QMargins&)> melden);
    ~X11RahmenProbe() override;
    bool nativeEventFilter(const QByteArray& art, void* nachricht, qintptr* ergebnis) override;

  private:
    std::uint32_t fenster_ = 0;
    std::uint32_t name_ = 0;
    std::function<void(const QMargins&)> melden_;
};

// A probe for the frame; none off X11.
std::unique_ptr<X11RahmenProbe> x11_rahmen_erkunden(std::function<void(const QMargins&)> melden);
