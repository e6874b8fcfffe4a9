"""What xdotool can't do, straight over libX11: what a window manager's close box
sends, and dropping files onto a window as a file manager does. Also the window
tree as xwininfo and xprop show it: a window manager's frame around a client,
a window's state and the stacking order.

For a drop this plays the XDND drag source: it announces text/uri-list to the
target window, moves over it, drops, hands over the file URIs when the target
asks for them, and waits for the target to finish.
"""

import ctypes
import re
import select
import subprocess
import time
import urllib.parse

from sitzung import Fehlschlag, STANDARD_FRIST, ZEITFAKTOR

CLIENT_MESSAGE = 33
SELECTION_REQUEST = 30
SELECTION_NOTIFY = 31
PROP_MODE_REPLACE = 0
XDND_VERSION = 5


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class _SelectionRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("owner", ctypes.c_ulong), ("requestor", ctypes.c_ulong),
                ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong), ("property", ctypes.c_ulong),
                ("time", ctypes.c_ulong)]


class _Selection(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class _Ereignis(ctypes.Union):
    _fields_ = [("type", ctypes.c_int), ("client", _ClientMessage), ("anfrage", _SelectionRequest),
                ("auswahl", _Selection), ("platz", ctypes.c_long * 24)]


def _bibliothek():
    x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
    zeiger, fenster, atom = ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong
    x11.XOpenDisplay.restype = zeiger
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = fenster
    x11.XDefaultRootWindow.argtypes = [zeiger]
    x11.XCreateSimpleWindow.restype = fenster
    x11.XCreateSimpleWindow.argtypes = [zeiger, fenster, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    x11.XDestroyWindow.argtypes = [zeiger, fenster]
    x11.XInternAtom.restype = atom
    x11.XInternAtom.argtypes = [zeiger, ctypes.c_char_p, ctypes.c_int]
    x11.XSetErrorHandler.argtypes = [ctypes.c_void_p]
    x11.XSetSelectionOwner.argtypes = [zeiger, atom, fenster, ctypes.c_ulong]
    x11.XSendEvent.argtypes = [zeiger, fenster, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x11.XChangeProperty.argtypes = [zeiger, fenster, atom, atom, ctypes.c_int, ctypes.c_int, ctypes.c_char_p,
                                    ctypes.c_int]
    x11.XPending.argtypes = [zeiger]
    x11.XNextEvent.argtypes = [zeiger, ctypes.c_void_p]
    x11.XConnectionNumber.argtypes = [zeiger]
    x11.XFlush.argtypes = [zeiger]
    x11.XCloseDisplay.argtypes = [zeiger]
    return x11


# Xlib's default error handler ends the process; a vanished window must only fail the test
_FEHLERBEHANDLUNG = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda anzeige, fehler: 0)


def _oeffnen(x11, anzeige_name):
    x11.XSetErrorHandler(ctypes.cast(_FEHLERBEHANDLUNG, ctypes.c_void_p))
    anzeige = x11.XOpenDisplay(anzeige_name.encode())
    if not anzeige:
        raise Fehlschlag(f"X-Anzeige {anzeige_name} nicht geöffnet")
    return anzeige


def fenster_schliessen(anzeige_name, fenster, mal=1):
    """Asks a window to close, as a window manager's close box does (WM_DELETE_WINDOW);
    mal requests at once, flushed together, so they arrive in one burst."""
    x11 = _bibliothek()
    anzeige = _oeffnen(x11, anzeige_name)
    try:
        nachricht = _Ereignis()
        nachricht.client.type = CLIENT_MESSAGE
        nachricht.client.window = fenster
        nachricht.client.message_type = x11.XInternAtom(anzeige, b"WM_PROTOCOLS", 0)
        nachricht.client.format = 32
        nachricht.client.data[0] = x11.XInternAtom(anzeige, b"WM_DELETE_WINDOW", 0)
        nachricht.client.data[1] = 0  # CurrentTime
        for _ in range(mal):
            if not x11.XSendEvent(anzeige, fenster, 0, 0, ctypes.byref(nachricht)):
                raise Fehlschlag("XSendEvent fehlgeschlagen")
        x11.XFlush(anzeige)
    finally:
        x11.XCloseDisplay(anzeige)


def dateien_ablegen(anzeige_name, ziel, x, y, pfade, frist=STANDARD_FRIST):
    """Drops the files pfade onto the X window ziel at the screen point (x, y)."""
    x11 = _bibliothek()
    anzeige = _oeffnen(x11, anzeige_name)
    quelle = x11.XCreateSimpleWindow(anzeige, x11.XDefaultRootWindow(anzeige), 0, 0, 1, 1, 0, 0, 0)
    ende = time.monotonic() + frist * ZEITFAKTOR

    def atom(name):
        return x11.XInternAtom(anzeige, name.encode(), 0)

    uri_liste = atom("text/uri-list")
    inhalt = "".join("file://" + urllib.parse.quote(p) + "\r\n" for p in pfade).encode()

    def senden(art, *daten):
        nachricht = _Ereignis()
        nachricht.client.type = CLIENT_MESSAGE
        nachricht.client.window = ziel
        nachricht.client.message_type = atom(art)
        nachricht.client.format = 32
        for i, wert in enumerate(daten):
            nachricht.client.data[i] = wert
        x11.XSendEvent(anzeige, ziel, 0, 0, ctypes.byref(nachricht))
        x11.XFlush(anzeige)

    def naechstes():
        while not x11.XPending(anzeige):
            rest = ende - time.monotonic()
            if rest <= 0:
                raise Fehlschlag("Zeit abgelaufen beim Ablegen von Dateien")
            select.select([x11.XConnectionNumber(anzeige)], [], [], rest)
        ereignis = _Ereignis()
        x11.XNextEvent(anzeige, ctypes.byref(ereignis))
        return ereignis

    def beantworten(anfrage):
        """Hands the file URIs to the target when it converts the drag selection."""
        antwort = _Ereignis()
        antwort.auswahl.type = SELECTION_NOTIFY
        antwort.auswahl.requestor = anfrage.requestor
        antwort.auswahl.selection = anfrage.selection
        antwort.auswahl.target = anfrage.target
        antwort.auswahl.time = anfrage.time
        antwort.auswahl.property = 0
        if anfrage.target == uri_liste:
            x11.XChangeProperty(anzeige, anfrage.requestor, anfrage.property, uri_liste, 8, PROP_MODE_REPLACE,
                                inhalt, len(inhalt))
            antwort.auswahl.property = anfrage.property
        x11.XSendEvent(anzeige, anfrage.requestor, 0, 0, ctypes.byref(antwort))
        x11.XFlush(anzeige)

    def warten_auf(art):
        gesucht = atom(art)
        while True:
            ereignis = naechstes()
            if ereignis.type == SELECTION_REQUEST:
                beantworten(ereignis.anfrage)
            elif ereignis.type == CLIENT_MESSAGE and ereignis.client.message_type == gesucht:
                return ereignis.client

    try:
        x11.XSetSelectionOwner(anzeige, atom("XdndSelection"), quelle, 0)
        senden("XdndEnter", quelle, XDND_VERSION << 24, uri_liste, 0, 0)
        senden("XdndPosition", quelle, 0, (x << 16) | y, 0, atom("XdndActionCopy"))
        status = warten_auf("XdndStatus")
        if not status.data[1] & 1:
            senden("XdndLeave", quelle, 0, 0, 0, 0)
            raise Fehlschlag("das Fenster nimmt keine abgelegten Dateien an")
        senden("XdndDrop", quelle, 0, 0, 0, 0)
        warten_auf("XdndFinished")
    finally:
        x11.XDestroyWindow(anzeige, quelle)
        x11.XCloseDisplay(anzeige)


def _xwininfo(env, *argumente):
    return subprocess.run(["xwininfo", *argumente], env=env, capture_output=True, text=True, check=True,
                          timeout=30 * ZEITFAKTOR).stdout


def _zahl(text, feld):
    treffer = re.search(rf"^\s*{re.escape(feld)}:?\s+(-?\w+)", text, re.MULTILINE)
    if not treffer:
        raise Fehlschlag(f"xwininfo ohne {feld!r}: {text!r}")
    return int(treffer.group(1), 0)


def geometrie(env, fenster):
    """(x, y, width, height) of an X window, its position relative to the root window."""
    text = _xwininfo(env, "-id", str(fenster))
    return (_zahl(text, "Absolute upper-left X"), _zahl(text, "Absolute upper-left Y"), _zahl(text, "Width"),
            _zahl(text, "Height"))


def rahmen(env, fenster):
    """The outermost ancestor of a window below the root window: the window manager's frame
    around a client (the client itself when nothing framed it)."""
    while True:
        text = _xwininfo(env, "-tree", "-id", str(fenster))
        wurzel = re.search(r"Root window id: (0x[0-9a-f]+)", text).group(1)
        eltern = re.search(r"Parent window id: (0x[0-9a-f]+)", text).group(1)
        if int(eltern, 16) == int(wurzel, 16):
            return int(fenster)
        fenster = int(eltern, 16)


def rahmen_geometrie(env, fenster):
    """(x, y, width, height) of the outer frame around a client window, title bar and borders included,
    also the X border some window managers give the frame window (fluxbox): xwininfo's corner is
    outside it, its size inside."""
    text = _xwininfo(env, "-id", str(rahmen(env, fenster)))
    rand = 2 * _zahl(text, "Border width")
    return (_zahl(text, "Absolute upper-left X"), _zahl(text, "Absolute upper-left Y"), _zahl(text, "Width") + rand,
            _zahl(text, "Height") + rand)


def _xprop(env, *argumente):
    return subprocess.run(["xprop", *argumente], env=env, capture_output=True, text=True, check=True,
                          timeout=30 * ZEITFAKTOR).stdout


def fensterzustand(env, fenster):
    """The atoms of a window's _NET_WM_STATE ("_NET_WM_STATE(ATOM) = A, B")."""
    _, _, werte = _xprop(env, "-id", str(fenster), "_NET_WM_STATE").partition("=")
    return [w.strip() for w in werte.split(",") if w.strip()]


def fensterklasse(env, fenster):
    """A window's WM_CLASS as (instance, class) ('WM_CLASS(STRING) = "a", "b"')."""
    _, _, werte = _xprop(env, "-id", str(fenster), "WM_CLASS").partition("=")
    return [w.strip().strip('"') for w in werte.split(",")]


def stapelfolge(env):
    """The window manager's client windows from bottom to top
    ("_NET_CLIENT_LIST_STACKING(WINDOW): window id # 0x..., 0x...")."""
    return [int(k, 16) for k in re.findall(r"0x[0-9a-f]+", _xprop(env, "-root", "_NET_CLIENT_LIST_STACKING"))]


def zustand_entfernen(env, fenster, *atome):
    """Asks the window manager to take states (_NET_WM_STATE_MAXIMIZED_VERT, ...) off a client window, as its
    title bar's button does (_NET_WM_STATE, action remove, source a user's pager)."""
    from Xlib import X, display, protocol
    anzeige = display.Display(env["DISPLAY"])
    try:
        wurzel = anzeige.screen().root
        namen = [anzeige.intern_atom(a) for a in atome] + [0, 0]
        nachricht = protocol.event.ClientMessage(window=anzeige.create_resource_object("window", fenster),
                                                 client_type=anzeige.intern_atom("_NET_WM_STATE"),
                                                 data=(32, [0, namen[0], namen[1], 2, 0]))
        wurzel.send_event(nachricht, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        anzeige.sync()
    finally:
        anzeige.close()
