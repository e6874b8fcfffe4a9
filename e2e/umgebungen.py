"""The desktops a scenario can run on: a window manager on the Xvfb display, or sway or
mutter, Wayland compositors without a screen (headless), beside it.

Each is started like on a user's machine and is ready when it says so itself: an X window
manager once it announces itself on the root window (EWMH `_NET_SUPPORTING_WM_CHECK`, and for
IceWM once its task bar has made the work area), sway once its Wayland socket and its IPC
answer. A desktop whose programs are not installed skips the scenario (exit 77) with the reason.
"""

import glob
import json
import os
import re
import shutil
import subprocess
import tempfile

from sitzung import Fehlschlag, Uebersprungen, ZEITFAKTOR, pruefe, warten_bis

SCHIRM = (0, 0, 1920, 1080)
# the unprivileged user that runs sway (it refuses to run as root): nobody
NIEMAND = 65534

# the first line keeps i3 from converting the file as an old one; a bar at the bottom, as on a user's
# desktop, so the workspace is less than the screen
I3_KONFIGURATION = "# i3 config file (v4)\nfont pango:monospace 9\nbar {\n    position bottom\n}\n"
# the KDE defaults written down: the Breeze decoration, compositing off on a screen without a GPU
KWIN_KONFIGURATION = ("[org.kde.kdecoration2]\nlibrary=org.kde.breeze\ntheme=Breeze\n\n"
                      "[Compositing]\nEnabled=false\n")
SWAY_KONFIGURATION = "output HEADLESS-1 resolution {}x{} scale {} position 0 0\nxwayland disable\n"
# fluxbox's defaults written down, so another default can't move its toolbar: at the bottom, the whole
# width, not hidden and not covered by windows, so the work area is the screen less its strip
FLUXBOX_KONFIGURATION = ("session.screen0.toolbar.visible: true\nsession.screen0.toolbar.placement: BottomCenter\n"
                         "session.screen0.toolbar.widthPercent: 100\nsession.screen0.toolbar.autoHide: false\n"
                         "session.screen0.toolbar.maxOver: false\n")
# and no wallpaper: its style's would be set by a helper that shows a message box when that fails
FLUXBOX_UEBERLAGERUNG = "background: none\n"


def _ausfuehren(befehl, env, pruefen=True):
    return subprocess.run(befehl, env=env, capture_output=True, text=True, check=pruefen, timeout=30 * ZEITFAKTOR)


def _programme_da(*namen):
    fehlend = [n for n in namen if shutil.which(n) is None]
    if fehlend:
        raise Uebersprungen(f"{', '.join(fehlend)} nicht installiert (scripts/install-deps desktops)")


def wurzel_eigenschaft(env, name):
    """The numbers of a root-window property ("NAME(CARDINAL) = 0, 0, 1920, 1059"), [] when unset."""
    ergebnis = _ausfuehren(["xprop", "-root", name], env, pruefen=False)
    if "=" not in ergebnis.stdout and "window id" not in ergebnis.stdout:
        return []
    return [int(z, 0) for z in re.findall(r"0x[0-9a-f]+|-?\d+", ergebnis.stdout.split(")", 1)[-1])]


class XFenstermanager:
    """A window manager on the Xvfb display."""

    wayland = False

    def __init__(self, name, befehl, dateien=None, umgebung=None, programme=None, mit_leiste=False,
                 protokollieren=False):
        self.name = name
        self.protokollieren = protokollieren  # its output kept in <session>/<name>.txt
        self.protokoll = None
        self.befehl = befehl
        self.dateien = dateien or {}  # configuration files, relative to HOME
        self.umgebung = umgebung or {}
        self.programme = programme or [befehl[0]]
        self.mit_leiste = mit_leiste
        self.env = None

    def starten(self, desktop, env):
        _programme_da(*self.programme)
        for pfad, inhalt in self.dateien.items():
            ziel = os.path.join(env["HOME"], pfad)
            os.makedirs(os.path.dirname(ziel), exist_ok=True)
            with open(ziel, "w") as datei:
                datei.write(inhalt)
        wm_env = dict(env, **self.umgebung)
        befehl = [os.path.join(env["HOME"], t[5:]) if t.startswith("HOME:") else t for t in self.befehl]
        ausgabe = subprocess.DEVNULL
        if self.protokollieren:
            self.protokoll = os.path.join(desktop.wurzel, self.name + ".txt")
            ausgabe = open(self.protokoll, "wb")
        self.prozess = desktop.prozesse.starten(befehl, stdout=ausgabe, stderr=subprocess.STDOUT, env=wm_env)
        if self.protokollieren:
            ausgabe.close()
        self.env = env

        def bereit():
            if self.prozess.poll() is not None:
                raise Fehlschlag(f"{self.name} hat sich beim Start beendet (Code {self.prozess.returncode})")
            if not wurzel_eigenschaft(env, "_NET_SUPPORTING_WM_CHECK"):
                return False
            # a task bar reserves its strip only once it is shown
            return not self.mit_leiste or self.arbeitsflaeche()[3] < SCHIRM[3]

        warten_bis(bereit, f"Fenstermanager {self.name} bereit", frist=30)
        return {}

    def arbeitsflaeche(self):
        """(x, y, width, height) left to windows: _NET_WORKAREA of the first desktop; i3 sets none,
        its focused workspace is the area (the screen less its bar)."""
        if self.name == "i3":
            arbeitsplaetze = json.loads(_ausfuehren(["i3-msg", "-t", "get_workspaces"], self.env).stdout)
            r = next(a for a in arbeitsplaetze if a.get("focused"))["rect"]
            return r["x"], r["y"], r["width"], r["height"]
        werte = wurzel_eigenschaft(self.env, "_NET_WORKAREA")
        return tuple(werte[:4]) if len(werte) >= 4 else SCHIRM

    def bildschirmfoto(self, pfad):
        _ausfuehren(["import", "-window", "root", pfad], self.env, pruefen=False)

    def protokoll_lesen(self):
        with open(self.protokoll, "rb") as datei:
            return datei.read().decode("utf-8", "replace")


class Sway:
    """sway without a screen, run as the unprivileged user with a runtime directory of its own.
    The program (root) reaches the socket by its absolute path; its own XDG_RUNTIME_DIR stays
    its own, since Qt refuses a runtime directory owned by another user."""

    wayland = True
    name = "sway"

    def __init__(self, skala=1):
        """skala: the output's scale; its resolution is the screen's times it, so the logical screen stays."""
        self.skala = skala
        self.verzeichnis = None
        self.env = None

    def starten(self, desktop, env):
        _programme_da("sway", "swaymsg", "setpriv", "grim", "wtype")
        self.verzeichnis = tempfile.mkdtemp(prefix="kadrino-sway-")
        desktop.aufraeumen.append(lambda: shutil.rmtree(self.verzeichnis, ignore_errors=True))
        konfiguration = os.path.join(self.verzeichnis, "config")
        with open(konfiguration, "w") as datei:
            datei.write(SWAY_KONFIGURATION.format(SCHIRM[2] * self.skala, SCHIRM[3] * self.skala, self.skala))
        os.chown(self.verzeichnis, NIEMAND, NIEMAND)
        os.chmod(self.verzeichnis, 0o700)
        sway_env = {
            "PATH": env["PATH"], "HOME": self.verzeichnis, "XDG_RUNTIME_DIR": self.verzeichnis,
            "LANG": env["LANG"], "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
            "WLR_RENDERER": "pixman",
        }
        self.prozess = desktop.prozesse.starten(
            ["setpriv", f"--reuid={NIEMAND}", f"--regid={NIEMAND}", "--clear-groups", "sway", "-c", konfiguration],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=sway_env)

        def bereit():
            if self.prozess.poll() is not None:
                raise Fehlschlag(f"sway hat sich beim Start beendet (Code {self.prozess.returncode})")
            sockel = [p for p in glob.glob(os.path.join(self.verzeichnis, "wayland-*")) if not p.endswith(".lock")]
            steuerung = glob.glob(os.path.join(self.verzeichnis, "sway-ipc.*.sock"))
            if not sockel or not steuerung:
                return False
            self.env = dict(env, WAYLAND_DISPLAY=sockel[0], SWAYSOCK=steuerung[0])
            ausgaben = json.loads(_ausfuehren(["swaymsg", "-r", "-t", "get_outputs"], self.env).stdout)
            return any(a.get("active") and a["rect"]["width"] == SCHIRM[2] for a in ausgaben)

        warten_bis(bereit, "sway bereit", frist=30)
        # A seat without a keyboard gives no window the keyboard focus, and each wtype's virtual
        # keyboard ends with it: one wtype holds a keyboard for the whole run (it waits about half
        # an hour with its keyboard, ended by its process id like everything else)
        self.tastatur = desktop.prozesse.starten(["wtype", "-s", "2000000"], stdout=subprocess.DEVNULL,
                                                 stderr=subprocess.DEVNULL, env=self.env)
        warten_bis(lambda: self._tastatur_da(), "virtuelle Tastatur in sway")
        # Qt chooses Wayland by itself in a Wayland session, also with an X display beside it
        # the protocol log shows the size of the first buffer each window shows
        return {"WAYLAND_DISPLAY": self.env["WAYLAND_DISPLAY"], "XDG_SESSION_TYPE": "wayland",
                "QT_QPA_PLATFORM": None, "WAYLAND_DEBUG": "client"}

    def _tastatur_da(self):
        if self.tastatur.poll() is not None:
            raise Fehlschlag(f"wtype hat sich beendet (Code {self.tastatur.returncode})")
        eingaben = json.loads(_ausfuehren(["swaymsg", "-r", "-t", "get_inputs"], self.env).stdout)
        return any(e.get("type") == "keyboard" for e in eingaben)

    def baum(self):
        return json.loads(_ausfuehren(["swaymsg", "-r", "-t", "get_tree"], self.env).stdout)

    def fenster(self, pid, passt=lambda name: True):
        """The sway nodes of a process's windows whose title passt, in tree order."""
        gefunden = []
        stapel = [self.baum()]
        while stapel:
            knoten = stapel.pop(0)
            if knoten.get("pid") == pid and passt(knoten.get("name") or ""):
                gefunden.append(knoten)
            stapel.extend(knoten.get("nodes", []) + knoten.get("floating_nodes", []))
        return gefunden

    def arbeitsflaeche(self):
        """The focused workspace's area: the output less any bars."""
        arbeitsplaetze = json.loads(_ausfuehren(["swaymsg", "-r", "-t", "get_workspaces"], self.env).stdout)
        r = next(a for a in arbeitsplaetze if a.get("focused"))["rect"]
        return r["x"], r["y"], r["width"], r["height"]

    def bildschirmfoto(self, pfad):
        _ausfuehren(["grim", pfad], self.env, pruefen=False)

    def tasten(self, *argumente):
        """Keys through the compositor's virtual keyboard (there is no other input device)."""
        # each wtype is a new keyboard, and the first key after a new keymap can be lost: a Shift
        # tap goes first
        _ausfuehren(["wtype", "-k", "Shift_L", *argumente], self.env)


class MutterWayland:
    """GNOME's compositor, mutter, without a screen (headless, one virtual monitor of the screen's size)
    in the desktop's D-Bus session. No tool of its own lists windows, so it logs them: its window
    geometry and state (MUTTER_DEBUG) and the requests of its clients (WAYLAND_DEBUG=server), in one
    stream, so each window it names (W0, W1, ...) belongs to the xdg_toplevel whose creation it follows.
    Keys go through a remote-desktop session of its own (it has no input device)."""

    wayland = True
    name = "gnome_wayland"
    SOCKEL = "kadrino-wayland"

    def __init__(self):
        self.protokoll = None
        self.sitzung = None

    def starten(self, desktop, env):
        _programme_da("mutter")
        self.protokoll = os.path.join(desktop.wurzel, "mutter.txt")
        # no key repeat: under load a key's release can reach the program after Qt's repeat delay, and a
        # typed "foto" became "ffffoto"
        einstellungen = os.path.join(env["XDG_CONFIG_HOME"], "glib-2.0", "settings")
        os.makedirs(einstellungen, exist_ok=True)
        with open(os.path.join(einstellungen, "keyfile"), "w") as datei:
            datei.write("[org/gnome/desktop/peripherals/keyboard]\nrepeat=false\n")
        mutter_env = dict(env, MUTTER_DEBUG="geometry,window-state,workarea", WAYLAND_DEBUG="server",
                          GSETTINGS_BACKEND="keyfile")
        with open(self.protokoll, "wb") as datei:
            self.prozess = desktop.prozesse.starten(
                ["mutter", "--headless", "--wayland", "--no-x11", f"--virtual-monitor={SCHIRM[2]}x{SCHIRM[3]}",
                 f"--wayland-display={self.SOCKEL}"], stdout=datei, stderr=subprocess.STDOUT, env=mutter_env)
        self.env = env

        def bereit():
            if self.prozess.poll() is not None:
                raise Fehlschlag(f"mutter hat sich beim Start beendet (Code {self.prozess.returncode})")
            return (os.path.exists(os.path.join(env["XDG_RUNTIME_DIR"], self.SOCKEL))
                    and f"Using Wayland display name '{self.SOCKEL}'" in self._lesen())

        warten_bis(bereit, "mutter bereit", frist=30)
        self._fernsteuerung_starten(env["DBUS_SESSION_BUS_ADDRESS"])
        # Qt chooses Wayland by itself in a Wayland session, also with an X display beside it
        return {"WAYLAND_DISPLAY": self.SOCKEL, "XDG_SESSION_TYPE": "wayland", "QT_QPA_PLATFORM": None}

    def _fernsteuerung_starten(self, adresse):
        """A remote-desktop session; mutter ends it when its D-Bus connection goes, so it is held
        here for the whole run."""
        from gi.repository import Gio
        self.bus = Gio.DBusConnection.new_for_address_sync(
            adresse, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        dienst = "org.gnome.Mutter.RemoteDesktop"
        warten_bis(lambda: self.bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                              "NameHasOwner", _gvariant("(s)", (dienst,)), None, 0, 5000,
                                              None).unpack()[0], "Fernsteuerung von mutter")
        self.sitzung = self._rufen("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                                   "CreateSession").unpack()[0]
        self._rufen(self.sitzung, "org.gnome.Mutter.RemoteDesktop.Session", "Start")
        # the first keys of a new keyboard can be lost while the client takes its keymap: a Shift tap first
        self.tasten("Shift_L")

    def _rufen(self, pfad, schnittstelle, methode, werte=None):
        return self.bus.call_sync("org.gnome.Mutter.RemoteDesktop", pfad, schnittstelle, methode, werte, None, 0,
                                  int(30000 * ZEITFAKTOR), None)

    def _taste(self, zeichen, gedrueckt):
        self._rufen(self.sitzung, "org.gnome.Mutter.RemoteDesktop.Session", "NotifyKeyboardKeysym",
                    _gvariant("(ub)", (zeichen, gedrueckt)))

    def tasten(self, *namen):
        """One chord: the keys pressed in order, released in reverse ("ctrl", "o")."""
        zeichen = [_TASTEN.get(n.lower(), ord(n) if len(n) == 1 else None) for n in namen]
        pruefe(None not in zeichen, f"Taste unbekannt: {namen}")
        for z in zeichen:
            self._taste(z, True)
        for z in reversed(zeichen):
            self._taste(z, False)

    def tippen(self, text):
        # mutter finds each character's key and level itself (Shift for capitals)
        for z in text:
            self._taste(ord(z), True)
            self._taste(ord(z), False)

    def _lesen(self):
        with open(self.protokoll, "rb") as datei:
            return datei.read().decode("utf-8", "replace")

    def fenster(self, passt=lambda name: True):
        """The toplevel windows whose title passt, oldest first, as mutter logged them."""
        return [f for f in mutter_fenster(self._lesen()) if passt(f.titel)]

    def arbeitsflaeche(self):
        """The work area mutter computed last for the first workspace's monitor (it does so once it
        places a window)."""
        muster = r"Computed work area for workspace 0 monitor 0: (-?\d+),(-?\d+) (\d+) x (\d+)"
        flaechen = warten_bis(lambda: re.findall(muster, self._lesen()), "Arbeitsfläche von mutter")
        return tuple(int(z) for z in flaechen[-1])

    def bildschirmfoto(self, pfad):
        pass  # headless: mutter alone takes no screenshots


_TASTEN = {"ctrl": 0xffe3, "shift": 0xffe1, "shift_l": 0xffe1, "alt": 0xffe9, "return": 0xff0d, "tab": 0xff09,
           "escape": 0xff1b, "f4": 0xffc1}


def _gvariant(typ, werte):
    from gi.repository import GLib
    return GLib.Variant(typ, werte)


class MutterFensterEintrag:
    """One toplevel as mutter's log shows it: its latest title, its frame (x, y, width, height) and every
    frame from its first show on, and mutter's complaints about it. A Wayland window's frame is where
    mutter put it (its constraint runs) at the size the client gives its window geometry."""

    def __init__(self, toplevel, xdg):
        self.toplevel, self.xdg = toplevel, xdg
        self.titel = ""
        self.ort = None  # (x, y) after mutter's last constraint run
        self.groesse = None  # (width, height): the client's window geometry, else mutter's last run
        self.geometrie_vom_client = False
        self.gezeigt = []  # the frames from the first show on, each change once
        self.platzieren = False  # shown before mutter placed it: shown with its next run
        self.beschwerden = []
        self.zerstoert = False  # the client destroyed it: a later window of the same title is another

    @property
    def rechteck(self):
        return (*self.ort, *self.groesse) if self.ort and self.groesse else None

    def zeigen(self):
        if not self.gezeigt and self.rechteck:
            self.gezeigt.append(self.rechteck)

    def aendern(self, ort=None, groesse=None, vom_client=False):
        self.ort = ort or self.ort
        if vom_client or (groesse and not self.geometrie_vom_client):
            self.groesse, self.geometrie_vom_client = groesse, self.geometrie_vom_client or vom_client
        if self.gezeigt and self.gezeigt[-1] != self.rechteck:
            self.gezeigt.append(self.rechteck)


def mutter_x11_rahmen(protokoll, kennung):
    """The frames mutter gave the X client window kennung from its first show on, each change once, from
    its log (MUTTER_DEBUG=geometry,window-state), which names a window by its client's id."""
    name = f"0x{kennung:x}"
    aktuell, gezeigt, platzieren, rahmen = None, False, False, []
    for zeile in protokoll.splitlines():
        if m := re.search(r"Constraining (0x[0-9a-f]+) in move", zeile):
            aktuell = m.group(1)
        elif m := re.search(r"info->current is (-?\d+),(-?\d+) \+(\d+),(\d+) after (\w+)", zeile):
            if aktuell == name and m.group(5) == _LETZTE_BEDINGUNG:
                neu = tuple(int(z) for z in m.groups()[:4])
                if not gezeigt:
                    rahmen = [neu]  # the latest before the show
                    gezeigt, platzieren = platzieren, False
                elif rahmen[-1] != neu:
                    rahmen.append(neu)
        elif m := re.search(rf"Showing window {name}, .*iconic: 0 placed: (\d)", zeile):
            # a window not yet placed is shown once mutter has placed it, in its next run
            gezeigt, platzieren = gezeigt or m.group(1) == "1", not gezeigt and m.group(1) == "0"
    return rahmen if gezeigt else []


# the last of mutter's constraints: its line ends a run
_LETZTE_BEDINGUNG = "constrain_partially_onscreen"


def mutter_fenster(protokoll):
    """The toplevels of mutter's log (WAYLAND_DEBUG=server with MUTTER_DEBUG=geometry,window-state), oldest
    first. A window's name (W3) first appears right after the request that made it; mutter logs each
    constraint run as "Constraining W3" and the frame after each constraint ("info->current is X,Y +W,H")."""
    alle, lebend, von_w = [], {}, {}  # lebend: xdg_toplevel id -> entry; von_w: W3 -> entry
    wartend, bekannt, aktuell = None, set(), None
    for zeile in protokoll.splitlines():
        if m := re.search(r"^\[ *[\d.]+\] xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)", zeile):
            wartend = lebend[m.group(2)] = MutterFensterEintrag(m.group(2), m.group(1))
            alle.append(wartend)
        elif re.search(r"^\[ *[\d.]+\] xdg_surface@\d+\.get_popup\(", zeile):
            wartend = "popup"
        elif m := re.search(r"^\[ *[\d.]+\] xdg_toplevel@(\d+)\.set_title\(\"(.*)\"\)", zeile):
            if m.group(1) in lebend:
                lebend[m.group(1)].titel = m.group(2)
        elif m := re.search(r"^\[ *[\d.]+\] xdg_toplevel@(\d+)\.destroy\(\)", zeile):
            if eintrag := lebend.pop(m.group(1), None):
                eintrag.zerstoert = True
        elif m := re.search(r"^\[ *[\d.]+\] xdg_surface@(\d+)\.set_window_geometry\(-?\d+, -?\d+, (\d+), (\d+)\)", zeile):
            for eintrag in lebend.values():
                if eintrag.xdg == m.group(1):
                    eintrag.aendern(groesse=(int(m.group(2)), int(m.group(3))), vom_client=True)
        elif m := re.search(r"Invalid window geometry for xdg_surface@(\d+)", zeile):
            for eintrag in lebend.values():
                if eintrag.xdg == m.group(1):
                    eintrag.beschwerden.append(zeile.split(": ", 1)[-1].strip())
        elif m := re.search(r"info->current is (-?\d+),(-?\d+) \+(\d+),(\d+) after (\w+)", zeile):
            if aktuell is not None and m.group(5) == _LETZTE_BEDINGUNG:
                x, y, b, h = (int(z) for z in m.groups()[:4])
                aktuell.aendern(ort=(x, y), groesse=(b, h))
                if aktuell.platzieren:
                    aktuell.platzieren = False
                    aktuell.zeigen()
        elif zeile.startswith("libmutter-Message") and (m := re.search(r"\b(W\d+)\b", zeile)):
            w = m.group(1)
            if w not in bekannt:
                bekannt.add(w)
                if isinstance(wartend, MutterFensterEintrag):
                    von_w[w] = wartend
                wartend = None
            eintrag = von_w.get(w)
            if re.search(r"Constraining W\d+ in move", zeile):
                aktuell = eintrag  # None for a popup: its runs are not a toplevel's
            elif eintrag and (m := re.search(r"Showing window W\d+, .*iconic: 0 placed: (\d)", zeile)):
                # a window not yet placed is shown once mutter has placed it, in its next run
                if m.group(1) == "1":
                    eintrag.zeigen()
                else:
                    eintrag.platzieren = True
    return alle


UMGEBUNGEN = {
    "openbox": lambda: XFenstermanager("openbox", ["openbox", "--sm-disable"]),
    "kwin": lambda: XFenstermanager(
        "kwin_x11", ["kwin_x11", "--replace"], dateien={".config/kwinrc": KWIN_KONFIGURATION},
        umgebung={"QT_QPA_PLATFORM": "xcb", "KWIN_COMPOSE": "N"}, programme=["kwin_x11"]),
    "xfwm4": lambda: XFenstermanager("xfwm4", ["xfwm4", "--compositor=off"]),
    "icewm": lambda: XFenstermanager("icewm", ["icewm"], mit_leiste=True),
    "i3": lambda: XFenstermanager("i3", ["i3", "-c", "HOME:.config/i3/config"],
                                  dateien={".config/i3/config": I3_KONFIGURATION}, mit_leiste=True),
    "sway": Sway,
    # the same at a scale of 2: a screen of 3840 x 2160 device pixels
    "sway_2": lambda: Sway(skala=2),
    "fluxbox": lambda: XFenstermanager(
        "fluxbox", ["fluxbox"], dateien={".fluxbox/init": FLUXBOX_KONFIGURATION,
                                         ".fluxbox/overlay": FLUXBOX_UEBERLAGERUNG}, mit_leiste=True),
    "mutter_x11": lambda: XFenstermanager("mutter_x11", ["mutter", "--x11", "--replace", "--sm-disable"],
                                          umgebung={"MUTTER_DEBUG": "geometry,window-state"}, programme=["mutter"],
                                          protokollieren=True),
    "gnome_wayland": MutterWayland,
}


def umgebung(name):
    if name not in UMGEBUNGEN:
        raise ValueError(f"unbekannte Arbeitsumgebung {name!r}")
    return UMGEBUNGEN[name]()
