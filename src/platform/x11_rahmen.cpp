/*
 * Learns from an X11 window manager how wide a frame it puts around a window, over the xcb
 * connection that Qt already holds. The frame can be read once, asked for before the window is
 * shown, or awaited by a native event filter; a probe window brings it out where asking does not.
 * Both filters go through rahmen_geaendert, which reads the property afresh when it changes and
 * converts it to logical pixels. The two factory functions check for a connection and the filter
 * constructors don't, so the objects are to be made through the factories.
 */
#include "platform/x11_rahmen.h"

#include "platform/rahmen.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace {

// The connection belongs to Qt and must not be closed here. Null without an application object or
// off X11.
xcb_connection_t* verbindung() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// Waits for a reply from the server. An unknown name is created, so getting an atom doesn't show
// that the window manager supports it; XCB_ATOM_NONE means that the request failed.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* antwort = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = antwort ? antwort->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(antwort);
    return a;
}

xcb_window_t wurzel(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// The CARDINAL values of a window property; empty when it is unset.
std::optional<QMargins> ausdehnung_lesen(xcb_connection_t* c, xcb_window_t fenster, xcb_atom_t name) {
    xcb_get_property_reply_t* antwort =
        xcb_get_property_reply(c, xcb_get_property(c, 0, fenster, name, XCB_ATOM_CARDINAL, 0, 4), nullptr);
    std::optional<QMargins> rand;
    // For an unset property the server still replies, with type 0, so a non-null reply is not
    // enough. The length is in bytes: four 32-bit values make 16.
    if (antwort && antwort->type == XCB_ATOM_CARDINAL && antwort->format == 32 &&
        xcb_get_property_value_length(antwort) == 16) {
        const auto* werte = static_cast<const std::uint32_t*>(xcb_get_property_value(antwort));
        // left, right, top, bottom; a value beyond int is no frame
        const auto zahl = [](std::uint32_t v) { return v > 0x7fffffffu ? -1 : static_cast<int>(v); };
        // QMargins takes left, top, right, bottom, so the middle two change places: 4, 5, 28, 6
        // becomes QMargins(4, 28, 5, 6).
        rand = QMargins(zahl(werte[0]), zahl(werte[2]), zahl(werte[1]), zahl(werte[3]));
    }
    // The reply is the caller's to free, and werte points into it, so the values have to be copied
    // out before this. free accepts the null of a failed request.
    std::free(antwort);
    return rand;
}

// Whether the window manager lists the atom in _NET_SUPPORTED.
bool unterstuetzt(xcb_connection_t* c, xcb_atom_t gesucht) {
    const xcb_atom_t liste = atom(c, "_NET_SUPPORTED");
    // The length counts 32-bit units, so up to 4096 atoms are looked through.
    xcb_get_property_reply_t* antwort =
        xcb_get_property_reply(c, xcb_get_property(c, 0, wurzel(c), liste, XCB_ATOM_ATOM, 0, 4096), nullptr);
    bool gefunden = false;
    if (antwort && antwort->type == XCB_ATOM_ATOM && antwort->format == 32) {
        const auto* atome = static_cast<const xcb_atom_t*>(xcb_get_property_value(antwort));
        const int zahl = xcb_get_property_value_length(antwort) / 4;
        for (int i = 0; i < zahl && !gefunden; ++i)
            gefunden = atome[i] == gesucht;
    }
    std::free(antwort);
    return gefunden;
}

// The window manager speaks in device pixels, the program places in logical ones.
std::optional<QMargins> logisch(const std::optional<QMargins>& geraet, double verhaeltnis) {
    if (!geraet) return std::nullopt;
    return rahmen_logisch(*geraet, verhaeltnis);
}

// The frame the window manager set, in logical pixels at verhaeltnis, when nachricht is the change of the
// frame property name on fenster.
std::optional<QMargins> rahmen_geaendert(const xcb_generic_event_t* nachricht, xcb_window_t fenster,
                                         xcb_atom_t name, double verhaeltnis) {
    // The top bit only marks an event sent by a client through SendEvent; masking it off accepts
    // both kinds.
    if ((nachricht->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return std::nullopt;
    const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(nachricht);
    if (p->window != fenster || p->atom != name) return std::nullopt;
    // The event names the property but doesn't carry its value. Deleting the property raises the
    // same event; the read then finds nothing and the result is none.
    return logisch(ausdehnung_lesen(verbindung(), fenster, name), verhaeltnis);
}

} // namespace

bool auf_wayland() {
    return QGuiApplication::platformName().startsWith(QStringLiteral("wayland"));
}

std::optional<QMargins> x11_rahmen_ablesen(QWindow* fenster) {
    xcb_connection_t* c = verbindung();
    if (!c || !fenster) return std::nullopt;
    // winId creates the native window if there is none yet, so this also works before the first
    // show.
    return logisch(
        ausdehnung_lesen(c, static_cast<xcb_window_t>(fenster->winId()), atom(c, "_NET_FRAME_EXTENTS")),
        fenster->devicePixelRatio());
}

std::optional<QPoint> x11_klient_lage(QWindow* fenster) {
    xcb_connection_t* c = verbindung();
    if (!c || !fenster) return std::nullopt;
    // (0, 0) is the corner of the client area itself, inside the frame, so the frame's width is
    // already contained in the root position.
    xcb_translate_coordinates_reply_t* antwort = xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, static_cast<xcb_window_t>(fenster->winId()), wurzel(c), 0, 0),
        nullptr);
    std::optional<QPoint> lage;
    if (antwort) {
        // Qt turns a device position into logical pixels by rounding
        const double verhaeltnis = fenster->devicePixelRatio();
        // At a ratio of 1.5 the device position 151 gives 100.67 and so 101.
        lage = QPoint(qRound(antwort->dst_x / verhaeltnis), qRound(antwort->dst_y / verhaeltnis));
    }
    std::free(antwort);
    return lage;
}

bool x11_rahmen_anfragen(QWindow* fenster) {
    xcb_connection_t* c = verbindung();
    if (!c || !fenster) return false;
    const xcb_atom_t anfrage = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    // atom has just created the name if it was unknown, so only the list in _NET_SUPPORTED tells
    // whether anyone will answer.
    if (anfrage == XCB_ATOM_NONE || !unterstuetzt(c, anfrage)) return false;
    xcb_client_message_event_t nachricht{};
    nachricht.response_type = XCB_CLIENT_MESSAGE;
    nachricht.format = 32;
    nachricht.window = static_cast<xcb_window_t>(fenster->winId());
    nachricht.type = anfrage;
    // The message goes to the root window with the substructure masks, because that is where a
    // window manager listens for requests from clients.
    xcb_send_event(c, 0, wurzel(c), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&nachricht));
    // Nothing here waits for a reply, so without the flush the message could stay in xcb's buffer.
    // True means sent, not answered.
    xcb_flush(c);
    return true;
}

// The atom is looked up once, which spares a round trip to the server for every event. fenster is
// kept as a bare pointer and used on each xcb event, so it must outlive the watcher.
X11RahmenBeobachter::X11RahmenBeobachter(QWindow* fenster, std::function<void(const QMargins&)> melden,
                                         std::function<bool()> antwort_erwartet)
    : fenster_(fenster), name_(atom(verbindung(), "_NET_FRAME_EXTENTS")), melden_(std::move(melden)),
      antwort_erwartet_(std::move(antwort_erwartet)) {
    qGuiApp->installNativeEventFilter(this);
}

X11RahmenBeobachter::~X11RahmenBeobachter() {
    // At shutdown the application object may already be gone, and its list of filters with it.
    if (qGuiApp) qGuiApp->removeNativeEventFilter(this);
}

bool X11RahmenBeobachter::nativeEventFilter(const QByteArray& art, void* nachricht, qintptr*) {
    if (art != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(nachricht);
    const auto kennung = static_cast<xcb_window_t>(fenster_->winId());
    const bool synthetisch = (e->response_type & 0x80) != 0;
    if ((e->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
        const auto* k = static_cast<const xcb_configure_notify_event_t*>(nachricht);
        // True keeps the event from Qt. A real configure has the top bit clear and passes: 0x16
        // goes through, while 0x96 is held back if it concerns this window and an answer is
        // expected.
        return synthetisch && k->window == kennung && antwort_erwartet_();
    }
    // The change is only observed; the false below lets Qt handle it as well.
    if (auto rand = rahmen_geaendert(e, kennung, name_, fenster_->devicePixelRatio())) melden_(*rand);
    return false;
}

std::unique_ptr<X11RahmenBeobachter> x11_rahmen_beobachten(QWindow* fenster,
                                                           std::function<void(const QMargins&)> melden,
                                                           std::function<bool()> antwort_erwartet) {
    if (!verbindung() || !fenster) return nullptr;
    return std::make_unique<X11RahmenBeobachter>(fenster, std::move(melden), std::move(antwort_erwartet));
}

namespace {

// WM_HINTS with only the initial state set: iconic (ICCCM 4.1.2.4)
constexpr std::uint32_t zustand_hinweis = 1u << 1;
constexpr std::uint32_t ikone = 3;

} // namespace

X11RahmenProbe::X11RahmenProbe(std::function<void(const QMargins&)> melden) : melden_(std::move(melden)) {
    xcb_connection_t* c = verbindung();
    const xcb_screen_t* schirm = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    fenster_ = xcb_generate_id(c);
    name_ = atom(c, "_NET_FRAME_EXTENTS");
    // Without this mask the server wouldn't report property changes on the probe, and the frame
    // would never be noticed.
    const std::uint32_t maske[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, fenster_, schirm->root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, schirm->root_visual, XCB_CW_EVENT_MASK, maske);
    // The first field holds the flags. Only the bit for the initial state is set, so the third
    // field counts and the zeros in the others are ignored.
    const std::uint32_t hinweise[9] = {zustand_hinweis, 0, ikone, 0, 0, 0, 0, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, fenster_, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                        hinweise);
    // not in a task bar or pager either
    const xcb_atom_t zustaende[] = {atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                    atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // A client may write this property itself only before the window is mapped; afterwards it
    // would have to ask the window manager by message.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, fenster_, atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2,
                        zustaende);
    // The hints are in place and the filter is installed before the map request, since the window
    // manager reads the hints on mapping and may set the frame right after.
    qGuiApp->installNativeEventFilter(this);
    xcb_map_window(c, fenster_);
    xcb_flush(c);
}

X11RahmenProbe::~X11RahmenProbe() {
    if (!qGuiApp) return;
    qGuiApp->removeNativeEventFilter(this);
    if (xcb_connection_t* c = verbindung()) {
        // The window was made directly through xcb, so Qt doesn't know it and won't destroy it.
        // The flush sends the request out at once.
        xcb_destroy_window(c, fenster_);
        xcb_flush(c);
    }
}

bool X11RahmenProbe::nativeEventFilter(const QByteArray& art, void* nachricht, qintptr*) {
    if (art != "xcb_generic_event_t") return false;
    // the probe has no QWindow: the ratio of the screen it is mapped on
    const QScreen* schirm = QGuiApplication::primaryScreen();
    const auto rand = rahmen_geaendert(static_cast<const xcb_generic_event_t*>(nachricht), fenster_, name_,
                                       schirm ? schirm->devicePixelRatio() : 1.0);
    // Only a change that yields a frame is reported and swallowed; other events, the probe's
    // included, go on to Qt.
    if (rand) melden_(*rand);
    // the probe's own events are nobody else's
    return rand.has_value();
}

std::unique_ptr<X11RahmenProbe> x11_rahmen_erkunden(std::function<void(const QMargins&)> melden) {
    if (!verbindung()) return nullptr;
    return std::make_unique<X11RahmenProbe>(std::move(melden));
}
