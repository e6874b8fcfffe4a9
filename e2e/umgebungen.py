"""The desktops a scenario can run on: a window manager on the Xvfb display, or sway,
a Wayland compositor without a screen (headless), beside it.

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
SWAY_KONFIGURATION = "output HEADLESS-1 resolution 1920x1080 position 0 0\nxwayland disable\n"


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

    def __init__(self, name, befehl, dateien=None, umgebung=None, programme=None, mit_leiste=False):
        self.name = name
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
        self.prozess = desktop.prozesse.starten(befehl, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                                env=wm_env)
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


class Sway:
    """sway without a screen, run as the unprivileged user with a runtime directory of its own.
    The program (root) reaches the socket by its absolute path; its own XDG_RUNTIME_DIR stays
    its own, since Qt refuses a runtime directory owned by another user."""

    wayland = True
    name = "sway"

    def __init__(self):
        self.verzeichnis = None
        self.env = None

    def starten(self, desktop, env):
        _programme_da("sway", "swaymsg", "setpriv", "grim", "wtype")
        self.verzeichnis = tempfile.mkdtemp(prefix="kadrino-sway-")
        desktop.aufraeumen.append(lambda: shutil.rmtree(self.verzeichnis, ignore_errors=True))
        konfiguration = os.path.join(self.verzeichnis, "config")
        with open(konfiguration, "w") as datei:
            datei.write(SWAY_KONFIGURATION)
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
}


def umgebung(name):
    if name not in UMGEBUNGEN:
        raise ValueError(f"unbekannte Arbeitsumgebung {name!r}")
    return UMGEBUNGEN[name]()
