"""One scenario per desktop (umgebungen.py): the real program under openbox, KDE's window manager
with Breeze, xfwm4, IceWM with its task bar, i3, sway (Wayland), fluxbox with its toolbar, and GNOME's
mutter on X11 and on Wayland.

Each starts the program, reads the outer frame and the client area its window really got from the
window manager (X: the frame window below the root and the client; sway: its tree), and checks
that the frame fills the work area, that every control of the main window and of both save
dialogs lies on the screen at the place the layout rules give for that client area, that no window
is first shown at another place or size (X: the root window's map and configure events; sway: the
first buffer in the program's Wayland protocol log), that a picture is saved, and that the keyboard
is back in the main window after the dialogs. It prints the measured frame, client area and canvas
as table rows.
"""

import os
import subprocess

import fotos
import platzierung
import umgebungen
import xfenster
from sitzung import Fehlschlag, gleich_bis, pruefe, pruefe_gleich, warten_bis

_e2e = None  # kadrino_e2e, which hands itself over in szenarien()

FOTO_BREITE, FOTO_HOEHE = 4000, 3000
HAUPTTITEL = "Kadrino"
FRAGE_BILD = "Unter welchem Namen soll das Bild gespeichert werden?"
KONFLIKT = "Bildname bereits vorhanden"

# the tool row of the main window: (role, accessible name, left edge, width), top 5, height 25
WERKZEUGLEISTE = [
    ("label", "Max-Breite:", 10, 80), ("text", "Max-Breite:", 95, 45), ("label", "Pixel", 145, 30),
    ("label", "Max-Höhe:", 190, 80), ("text", "Max-Höhe:", 275, 45), ("label", "Pixel", 325, 30),
    ("label", "x:", 390, 15), ("text", "x:", 410, 45), ("label", "y:", 465, 15), ("text", "y:", 485, 45),
    ("label", "Breite:", 540, 45), ("text", "Breite:", 590, 45), ("label", "Höhe:", 645, 45),
    ("text", "Höhe:", 695, 45), ("label", "Proportionen:", 760, 100), ("combo box", "", 865, 80),
    ("text", "Verhältnis", 950, 45), ("check box", "Querformat", 1010, 100),
]
ROLLEN = ("label", "text", "push button", "combo box", "check box", "filler")


# ---- the layout rules, from the client area W x H ----

def hauptfenster_soll(b, h):
    """Every control of the main window, relative to the panel below the menu bar (b x h)."""
    soll = [(rolle, name, (x, 5, breite, 25)) for rolle, name, x, breite in WERKZEUGLEISTE]
    soll += [("label", "", (1200, 5, 300, 25)),  # the status line, empty at start
             ("filler", "Leinwand", (20, 40, b - 40, h - 135)),
             ("push button", "Komplettes Bild speichern ...", (10, h - 80, 280, 30)),
             ("push button", "Auswahl speichern ...", (320, h - 80, 280, 30)),
             ("push button", "Programm beenden", (b - 290, h - 80, 280, 30))]
    return sorted(soll)


def f32(wert):
    return _e2e.f32(wert)


def namensdialog_soll(b, h, bild, skalierung):
    """The save-name dialog's gadgets for a picture bild = (w, h) in a client area of b x h."""
    w, hh = bild
    platz_b, platz_h = b - 30, h - 120
    if w > platz_b or hh > platz_h:
        fx, fy = f32(min(1.0, platz_b / w)), f32(min(1.0, platz_h / hh))
        vorschau = (int(w * fy), platz_h) if fx >= fy else (platz_b, int(hh * fx))
        hinweis = "verkleinerte Vorschau"
    else:
        vorschau, hinweis = bild, ""
    return sorted([
        ("label", f"Abmessung: {w} x {hh}", (10, 5, 170, 30)),
        ("label", hinweis, (180, 5, 180, 30)),
        ("label", f"Skalierung: {skalierung} %", (375, 5, 150, 30)),
        ("filler", "Vorschau", (10, 35, *vorschau)),
        ("label", "Bildname:", (10, h - 80, 70, 30)),
        ("text", "Bildname:", (85, h - 80, 400, 30)),
        ("push button", "OK", (10, h - 35, 150, 30)),
        ("push button", "Abbrechen", (b - 160, h - 35, 150, 30)),
    ])


def konfliktdialog_soll(b, h, name, bild):
    """The collision dialog's gadgets for two pictures of the same size, small enough to be
    shown unreduced (the left column is then max(410, their width) wide)."""
    w, hh = bild
    links = max(410, w)
    return sorted([
        ("label", "Vorhandenes Bild", (10, 5, 180, 30)),
        ("label", f"{w} x {hh}", (190, 10, 90, 25)),
        ("push button", "Ersetzen", (links - 130, 8, 120, 30)),
        ("label", "Name:", (10, 45, 40, 25)),
        ("label", name, (60, 40, 600, 30)),
        ("filler", "Vorhandenes Bild", (10, 80, w, hh)),
        ("label", "Neues Bild", (links + 20, 5, 180, 30)),
        ("label", f"{w} x {hh}", (links + 210, 10, 90, 25)),
        ("filler", "Neues Bild", (links + 20, 80, w, hh)),
        ("text", "Neuer Name", (10, h - 45, 200, 30)),
        ("push button", "Anderen Namen verwenden", (220, h - 45, 240, 30)),
        ("push button", "Abbrechen", (b - 135, h - 45, 120, 30)),
    ])


def innen(rechteck, flaeche):
    x, y, b, h = rechteck
    fx, fy, fb, fh = flaeche
    return fx <= x and fy <= y and x + b <= fx + fb and y + h <= fy + fh


# ---- what the window system says: frame and client area ----

def titel_passt(name, titel):
    """Whether a window's title is titel's: the main window's is "Kadrino" or "Kadrino: " and a path
    (not "Kadrino 0.2", a message box); a dialog's starts with titel."""
    if titel == HAUPTTITEL:
        return name == titel or name.startswith(titel + ": ")
    return name.startswith(titel)


def titelmuster(titel):
    """The POSIX pattern for xdotool of a window whose title starts with titel (the main window:
    "Kadrino" or "Kadrino: " and a path)."""
    muster = "^" + titel.replace("?", "\\?").replace(".", "\\.")
    return muster + "(: .*)?$" if titel == HAUPTTITEL else muster


class XFenster:
    """Frames and client areas under an X window manager, and the root window's events."""

    def __init__(self, sitzung):
        from Xlib import X, display
        self.sitzung = sitzung
        self.env = sitzung.env
        self.X = X
        self.anzeige = display.Display(self.env["DISPLAY"])
        self.anzeige.screen().root.change_attributes(event_mask=X.SubstructureNotifyMask)
        self.anzeige.sync()
        self.ereignisse = []

    def geometrie(self, p, titel):
        """(frame, client area) of the program's window whose title starts with titel, absolute."""
        kennung = int(p.x_fenster(titelmuster(titel)))
        return xfenster.rahmen_geometrie(self.env, kennung), xfenster.geometrie(self.env, kennung)

    def _ereignisse_lesen(self):
        X = self.X
        while self.anzeige.pending_events():
            e = self.anzeige.next_event()
            if e.type in (X.CreateNotify, X.ConfigureNotify):
                # x and y are the outer corner, the size is inside the window's X border
                rand = 2 * e.border_width
                self.ereignisse.append(("neu" if e.type == X.CreateNotify else "änderung", e.window.id,
                                        (e.x, e.y, e.width + rand, e.height + rand)))
            elif e.type == X.MapNotify:
                self.ereignisse.append(("gezeigt", e.window.id, None))

    def ohne_sprung(self, p, titel, rahmen, was):
        """The frame was first shown at its final place and size, and has not moved since."""
        self._ereignisse_lesen()
        kennung = xfenster.rahmen(self.env, int(p.x_fenster(titelmuster(titel))))
        verlauf, gemappt, gezeigt, danach = None, False, None, []
        for art, fenster, geometrie in self.ereignisse:
            if fenster != kennung:
                continue
            if art == "neu":
                verlauf, gemappt, gezeigt, danach = geometrie, False, None, []
            elif art == "änderung":
                verlauf = geometrie
            else:
                gemappt = True
            # KDE's window manager maps a frame at 1 x 1 before it sizes it: that shows nothing
            if art != "neu" and gemappt and verlauf[2:] != (1, 1):
                if gezeigt is None:
                    gezeigt = verlauf
                elif art == "änderung":
                    danach.append(verlauf)
        pruefe(gezeigt is not None, f"{was}: kein MapNotify des Rahmens 0x{kennung:x} gesehen")
        pruefe(gezeigt == rahmen and all(g == rahmen for g in danach),
               f"{was}: der Rahmen springt: zuerst gezeigt als {gezeigt}, danach {danach}, zuletzt {rahmen}")

    def ohne_beschwerde(self, p, titel, was):
        pass

    def fokus(self, p):
        p.fokussieren()

    def tasten(self, p, *tasten):
        p.tasten(*tasten)

    def tippen(self, p, feld, dialog, text):
        p.feld_tippen(feld, text, dialog)

    def schreiben(self, p, text):
        p.tippen(text)

    def schliessen(self):
        self.anzeige.close()


class MutterX11Fenster(XFenster):
    """mutter's X frame window also holds invisible borders to resize by, dropped when it maximizes a
    window: the frame a user sees is the one mutter logs, and the client sits in it."""

    def _verlauf(self, p, titel):
        kennung = int(p.x_fenster(titelmuster(titel)))
        return kennung, umgebungen.mutter_x11_rahmen(self.sitzung.desktop.umgebung.protokoll_lesen(), kennung)

    def geometrie(self, p, titel):
        kennung, verlauf = self._verlauf(p, titel)
        if not verlauf:
            raise LookupError(f"Fenster {titel!r} von mutter noch nicht gezeigt")
        return verlauf[-1], xfenster.geometrie(self.env, kennung)

    def ohne_sprung(self, p, titel, rahmen, was):
        """mutter's frame from the window's first show on: the same place and size throughout."""
        _, verlauf = self._verlauf(p, titel)
        pruefe(verlauf, f"{was}: mutter hat das Fenster nicht gezeigt")
        pruefe(all(r == rahmen for r in verlauf),
               f"{was}: der Rahmen springt: zuerst gezeigt als {verlauf[0]}, danach {verlauf[1:]}, zuletzt {rahmen}")


class SwayFenster:
    """Frames and client areas in sway's tree; keys through its virtual keyboard."""

    def __init__(self, sitzung):
        self.sway = sitzung.desktop.umgebung

    def geometrie(self, p, titel):
        knoten = self.sway.fenster(p.prozess.pid, lambda name: titel_passt(name, titel))
        if not knoten:
            # over AT-SPI the window may be there before sway's tree has it: a wait goes on
            raise LookupError(f"Fenster {titel!r} noch nicht im Baum von sway")
        pruefe_gleich(len(knoten), 1, f"Fenster {titel!r} im Baum von sway")
        r, f, t = knoten[0]["rect"], knoten[0]["window_rect"], knoten[0]["deco_rect"]
        # sway leaves the title bar (deco_rect) out of a window's rect: the frame holds both
        return ((r["x"], r["y"] - t["height"], r["width"], r["height"] + t["height"]),
                (r["x"] + f["x"], r["y"] + f["y"], f["width"], f["height"]))

    def ohne_sprung(self, p, titel, rahmen, was):
        """A Wayland client can't place its window, and sway leaves the first size to it (it configures
        a tiled window 0 x 0 until it has mapped it): a jump is a buffer of another size shown after
        the client has acknowledged the first size the compositor gave it. Read from the protocol log."""
        with open(os.path.join(p.ordner, "ausgabe.txt"), "rb") as datei:
            _, protokoll = platzierung.trennen(datei.read().decode("utf-8", "replace"))
        groesse, gezeigt = puffer_nach_konfiguration(protokoll, titel)
        # a buffer has the output's scale times the window's logical size
        gezeigt = [(b / self.sway.skala, h / self.sway.skala) for b, h in gezeigt]
        _, client = self.geometrie(p, titel)
        if groesse is None:
            return  # the client chose its size itself: nothing to jump from
        pruefe(gezeigt, f"{was}: nach der ersten Größe {groesse} kein Puffer im Wayland-Protokoll")
        pruefe(all(g == groesse for g in gezeigt) and groesse == client[2:],
               f"{was}: auf die Größe {groesse} hin gezeigte Puffer {gezeigt}, Client zuletzt {client[2:]}")

    def ohne_beschwerde(self, p, titel, was):
        pass

    def fokus(self, p):
        subprocess.run(["swaymsg", f"[pid={p.prozess.pid}] focus"], env=self.sway.env, capture_output=True,
                       check=True, timeout=30)
        warten_bis(lambda: p.hat_zustand(p.hauptfenster(), p.pa.STATE_ACTIVE), "Hauptfenster aktiv")

    def tasten(self, p, *tasten):
        for taste in tasten:
            *halten, letzte = taste.split("+")
            argumente = [a for m in halten for a in ("-M", m)] + ["-k", letzte] + [a for m in halten for a in ("-m", m)]
            self.sway.tasten(*argumente)

    def tippen(self, p, feld, dialog, text):
        warten_bis(lambda: p.feld_fokussiert(feld, dialog), f"Feld {feld!r} fokussiert")
        self.sway.tasten(text)

    def schreiben(self, p, text):
        self.sway.tasten(text)

    def schliessen(self):
        pass


class MutterFenster:
    """Frames from mutter's own log (where it put each window, and its complaints about a client);
    keys through a remote-desktop session of mutter's."""

    # mutter decorates no Wayland window: Qt draws its own title bar and border (the "bradient"
    # decoration) inside the window geometry it tells mutter; (left, top, right, bottom)
    QT_DEKORATION = (3, 30, 3, 3)

    def __init__(self, sitzung):
        self.mutter = sitzung.desktop.umgebung

    def _fenster(self, titel):
        # a dialog gone before (the first save-name dialog) is not the one of that title asked for now
        fenster = [f for f in self.mutter.fenster(lambda name: titel_passt(name, titel)) if not f.zerstoert]
        if not fenster:
            # over AT-SPI the window may be there before mutter has placed it: a wait goes on
            raise LookupError(f"Fenster {titel!r} noch nicht in mutters Protokoll")
        return fenster[-1]

    def geometrie(self, p, titel):
        fenster = self._fenster(titel)
        if not fenster.gezeigt:
            raise LookupError(f"Fenster {titel!r} von mutter noch nicht gezeigt")
        rahmen = fenster.rechteck
        x, y, b, h = rahmen
        links, oben, rechts, unten = self.QT_DEKORATION
        return rahmen, (x + links, y + oben, b - links - rechts, h - oben - unten)

    def ohne_sprung(self, p, titel, rahmen, was):
        """Where mutter put the window from its first show on: the same place and size throughout."""
        verlauf = self._fenster(titel).gezeigt
        pruefe(verlauf, f"{was}: mutter hat das Fenster nicht gezeigt")
        pruefe(all(r == rahmen for r in verlauf),
               f"{was}: der Rahmen springt: zuerst gezeigt als {verlauf[0]}, danach {verlauf[1:]}, zuletzt {rahmen}")

    def ohne_beschwerde(self, p, titel, was):
        """mutter names a window geometry that does not fit the surface ("Invalid window geometry")."""
        fenster = self._fenster(titel)
        pruefe(not fenster.beschwerden, f"{was}: mutter beanstandet {fenster.beschwerden}")

    def fokus(self, p):
        # mutter gives a new window the focus itself; there is no pointer to click with
        warten_bis(lambda: p.hat_zustand(p.hauptfenster(), p.pa.STATE_ACTIVE), "Hauptfenster aktiv")

    def tasten(self, p, *tasten):
        for taste in tasten:
            self.mutter.tasten(*taste.split("+"))

    def tippen(self, p, feld, dialog, text):
        warten_bis(lambda: p.feld_fokussiert(feld, dialog), f"Feld {feld!r} fokussiert")
        self.schreiben(p, text)

    def schreiben(self, p, text):
        """Key by key into the focused field, each awaited there: keys sent while a completion list
        opens its popup (the file dialog's) get lost on their way to it."""
        feld = warten_bis(lambda: next(iter(p.alle(p.app(), lambda k: k.getRoleName() == "text"
                                                   and p.hat_zustand(k, p.pa.STATE_FOCUSED))), None),
                          "fokussiertes Textfeld")
        def getippt(stelle):
            return feld.queryText().getText(0, -1).endswith(text[:stelle])

        for stelle in range(1, len(text) + 1):
            # a key lost on its way (the field still ends before it) is sent once more
            for versuch in range(3):
                self.mutter.tippen(text[stelle - 1])
                try:
                    warten_bis(lambda: getippt(stelle), f"getippt: {text[:stelle]!r}", frist=5)
                    break
                except Fehlschlag:
                    if versuch == 2 or not getippt(stelle - 1):
                        raise

    def schliessen(self):
        pass


def puffer_nach_konfiguration(protokoll, titel):
    """From the program's WAYLAND_DEBUG log, for the latest toplevel titled titel: the first size the
    compositor configured it to (a configure of 0 x 0 leaves the size to the client) and the sizes of
    the buffers it attached after acknowledging that configure, up to the next one."""
    import re
    xdg_flaeche, toplevel_von, puffer = {}, {}, {}
    treffer = []  # (xdg_toplevel, wl_surface, xdg_surface) of the toplevels with that title, in order
    ablauf = []  # (kind, object, values) in order
    for zeile in protokoll.splitlines():
        if m := re.search(r"get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\)", zeile):
            xdg_flaeche[m.group(1)] = m.group(2)
        elif m := re.search(r"xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\)", zeile):
            # object ids are reused: a toplevel is known by where it was made
            toplevel_von[m.group(2)] = (m.group(2), xdg_flaeche.get(m.group(1)), m.group(1), len(ablauf))
            ablauf.append(("neu", m.group(2), None))
        elif m := re.search(r"xdg_toplevel@(\d+)\.set_title\(\"(.*)\"\)", zeile):
            if titel_passt(m.group(2), titel) and m.group(1) in toplevel_von:
                if not treffer or treffer[-1] != toplevel_von[m.group(1)]:
                    treffer.append(toplevel_von[m.group(1)])
        elif m := re.search(r"^\[ *[\d.]+\] xdg_toplevel@(\d+)\.configure\((\d+), (\d+),", zeile):
            ablauf.append(("größe", m.group(1), (int(m.group(2)), int(m.group(3)))))
        elif m := re.search(r"^\[ *[\d.]+\] xdg_surface@(\d+)\.configure\((\d+)\)", zeile):
            ablauf.append(("folge", m.group(1), m.group(2)))
        elif m := re.search(r"-> xdg_surface@(\d+)\.ack_configure\((\d+)\)", zeile):
            ablauf.append(("bestätigt", m.group(1), m.group(2)))
        elif m := re.search(r"create_buffer\(new id wl_buffer@(\d+), \d+, (\d+), (\d+),", zeile):
            puffer[m.group(1)] = (int(m.group(2)), int(m.group(3)))
        elif m := re.search(r"-> wl_surface@(\d+)\.attach\(wl_buffer@(\d+),", zeile):
            ablauf.append(("puffer", m.group(1), puffer.get(m.group(2))))
    if not treffer:
        return None, []
    toplevel, flaeche, xdg, beginn = treffer[-1]
    groesse, folge, bestaetigt, gezeigt = None, None, False, []
    for art, objekt, wert in ablauf[beginn:]:
        if art == "größe" and objekt == toplevel:
            if bestaetigt:
                break
            groesse = wert if wert != (0, 0) else None
        elif art == "folge" and objekt == xdg and groesse:
            folge = folge or wert
        elif art == "bestätigt" and objekt == xdg and wert == folge:
            bestaetigt = True
        elif art == "puffer" and objekt == flaeche and bestaetigt:
            gezeigt.append(wert)
    return groesse, gezeigt


# ---- reading the program's controls over AT-SPI ----

def bedienelemente(p, fenster, oben=0):
    """(client width, client height, [(role, name, rectangle relative to the panel)]) of a window;
    its panel starts oben pixels below the client area's top edge (the menu bar)."""
    wx, wy, wb, wh = p.ausdehnung(fenster)
    liste = []
    for k in p.alle(fenster, lambda k: k.getRoleName() in ROLLEN, ("menu bar", "combo box")):
        if k.getRoleName() == "filler" and not k.name:
            continue  # panels without a name: containers, not controls
        x, y, b, h = p.ausdehnung(k)
        name = "" if k.getRoleName() == "combo box" else k.name
        liste.append((k.getRoleName(), name, (x - wx, y - wy - oben, b, h)))
    return wb, wh, sorted(liste)


def klickflaeche_deuten(element, soll):
    """Qt tells a check box's click area (box and text), not the widget: it stands for the widget's
    rectangle when it starts at its left edge and lies inside it."""
    rolle, name, (x, y, b, h) = element
    if rolle != "check box":
        return element
    for s_rolle, s_name, rechteck in soll:
        if (s_rolle, s_name) == (rolle, name) and x == rechteck[0] and innen((x, y, b, h), rechteck):
            return s_rolle, s_name, rechteck
    return element


def menueleiste_unten(p, fenster):
    _, wy, _, _ = p.ausdehnung(fenster)
    _, my, _, mh = p.ausdehnung(p.element(fenster, "menu bar"))
    return my + mh - wy


def layout_abwarten(p, fenster_lesen, ws, titel, soll, was, befunde, oben=lambda f: 0):
    """Waits until the window's client area over AT-SPI is the one the window system reports and
    every control sits where soll(W, H) puts it; returns (frame, client area, controls) as last
    read, a mismatch noted in befunde."""
    gesehen = {}

    def pruefen():
        fenster = fenster_lesen()
        rahmen, client = ws.geometrie(p, titel)
        versatz = oben(fenster)
        b, h, ist = bedienelemente(p, fenster, versatz)
        erwartet = soll(b, h - versatz)
        ist = sorted(klickflaeche_deuten(e, erwartet) for e in ist)
        gesehen.update(rahmen=rahmen, client=client, ist=ist, soll=erwartet, b=b, h=h)
        return (b, h) == client[2:] and ist == gesehen["soll"]

    try:
        warten_bis(pruefen, was, frist=20)
    except Fehlschlag:
        if "ist" not in gesehen:
            raise
        fehlt = [e for e in gesehen["soll"] if e not in gesehen["ist"]]
        fremd = [e for e in gesehen["ist"] if e not in gesehen["soll"]]
        befunde.liste.append(f"{was}: Client laut Fenstersystem {gesehen['client']}, über AT-SPI "
                             f"{gesehen['b']} x {gesehen['h']}; erwartet, nicht gefunden: {fehlt}; "
                             f"gefunden, nicht erwartet: {fremd}")
    return gesehen["rahmen"], gesehen["client"], gesehen["ist"]


class Befunde:
    """Faults that don't stop the scenario (a control off its place, a jump): noted, the user's
    task goes on, and the scenario fails at its end with all of them."""

    def __init__(self):
        self.liste = []

    def pruefen(self, pruefung, *argumente):
        try:
            return pruefung(*argumente)
        except Fehlschlag as fehler:
            self.liste.append(str(fehler))
            return None

    def abschliessen(self):
        if self.liste:
            raise Fehlschlag(f"{len(self.liste)} Befunde:\n- " + "\n- ".join(self.liste))


def auf_dem_schirm(client, elemente, oben, was):
    for rolle, name, (x, y, b, h) in elemente:
        absolut = (client[0] + x, client[1] + y + oben, b, h)
        pruefe(innen(absolut, _e2e.SCHIRM), f"{was}: {rolle} {name!r} bei {absolut} liegt nicht auf dem Schirm")


def ausmessen(umgebung, was, rahmen, client, zusatz=""):
    print(f"| {umgebung} | {was} | Rahmen {rahmen[2]} x {rahmen[3]} bei ({rahmen[0]}, {rahmen[1]}) | "
          f"Client {client[2]} x {client[3]} bei ({client[0]}, {client[1]}) | {zusatz} |", flush=True)


# ---- the scenario ----

def dateidialog(p, ws):
    """Ctrl+O: the file dialog."""
    ws.tasten(p, "ctrl+o")
    return p.fenster(_e2e.DATEIDIALOG, "dialog")


def foto_oeffnen(p, ws, pfad, dialog):
    """The path typed into the open file dialog, as a user does."""
    namensfeld = warten_bis(lambda: next(iter(p.alle(dialog, lambda k: k.getRoleName() == "text"
                                                     and p.hat_zustand(k, p.pa.STATE_FOCUSED))), None),
                            "Namensfeld des Dateidialogs hat den Fokus")
    ws.schreiben(p, pfad)
    gleich_bis(lambda: namensfeld.queryText().getText(0, -1), pfad, "getippter Pfad im Dateidialog")
    # the dialog's own button: under sway the Return of a new virtual keyboard goes astray in it
    p.knopf_druecken("Öffnen", dialog)
    gleich_bis(p.titel, "Kadrino: " + pfad, "Fenstertitel nach dem Öffnen", frist=20)


def bild_aufnehmen(sitzung, umgebung, p, ws, ordner, dialog):
    """For the README (scripts/screenshots): the main window with a photo (KADRINO_E2E_BILDFOTO,
    else the test photo still shown) once the screen has stopped changing."""
    foto = os.environ.get("KADRINO_E2E_BILDFOTO")
    if foto:
        foto_oeffnen(p, ws, os.path.abspath(foto), dialog)
    else:
        p.knopf_druecken("Abbrechen", dialog)
        p.verschwunden(dialog)
    zwischen = sitzung.verzeichnis("bilder")
    zaehler = [0]

    def ruhig():
        zaehler[0] += 1
        pfad = os.path.join(zwischen, f"{zaehler[0]}.png")
        sitzung.desktop.bildschirmfoto(pfad)
        with open(pfad, "rb") as datei:
            inhalt = datei.read()
        vorher, ruhig.letztes = getattr(ruhig, "letztes", None), inhalt
        return inhalt == vorher and pfad

    bild = warten_bis(ruhig, "Bildschirm in Ruhe", frist=30, intervall=0.2)
    os.makedirs(ordner, exist_ok=True)
    ziel = os.path.join(ordner, f"desktop_{umgebung.name.split('_')[0]}.png")
    subprocess.run(["convert", bild, "-strip", ziel], check=True, timeout=60)
    print(f"Bild: {ziel}")

def szenario_desktop(sitzung, ordner, name):
    umgebung = sitzung.desktop.umgebung
    # once every process has ended, so the file holds all the program printed
    sitzung.desktop.aufraeumen.insert(0, lambda: platzierung.aufnehmen(sitzung.wurzel, name))
    ws = {"sway": SwayFenster, "gnome_wayland": MutterFenster, "mutter_x11": MutterX11Fenster}.get(
        umgebung.name, XFenster)(sitzung)
    try:
        _ablauf(sitzung, ordner, umgebung, ws)
    finally:
        ws.schliessen()


def _ablauf(sitzung, ordner, umgebung, ws):
    foto = fotos.foto_schreiben(os.path.join(ordner, "urlaub.jpg"), FOTO_BREITE, FOTO_HOEHE)
    p = _e2e.starten(sitzung, variablen={"QT_LOGGING_RULES": platzierung.REGELN})
    flaeche = umgebung.arbeitsflaeche()
    befunde = Befunde()

    # the main window: its frame fills the work area, the controls fit the client area it got
    befunde.pruefen(gleich_bis, lambda: ws.geometrie(p, HAUPTTITEL)[0], flaeche,
                    "Außenrahmen des Hauptfensters = Arbeitsfläche")
    rahmen, client, elemente = layout_abwarten(p, p.hauptfenster, ws, HAUPTTITEL, hauptfenster_soll,
                                               "Lage der Bedienelemente im Hauptfenster", befunde,
                                               oben=lambda f: menueleiste_unten(p, f))
    befunde.pruefen(pruefe, innen(client, rahmen), f"Client {client} nicht im Rahmen {rahmen}")
    oben = menueleiste_unten(p, p.hauptfenster())
    befunde.pruefen(auf_dem_schirm, client, elemente, oben, "Hauptfenster")
    befunde.pruefen(ws.ohne_sprung, p, HAUPTTITEL, rahmen, "Hauptfenster")
    befunde.pruefen(ws.ohne_beschwerde, p, HAUPTTITEL, "Hauptfenster")
    leinwand = next(r for rolle, name, r in elemente if name == "Leinwand")
    ausmessen(umgebung.name, "Hauptfenster", rahmen, client,
              f"Leinwand {leinwand[2]} x {leinwand[3]} | Arbeitsfläche {flaeche[2]} x {flaeche[3]} "
              f"bei ({flaeche[0]}, {flaeche[1]})")

    ws.fokus(p)
    foto_oeffnen(p, ws, foto, dateidialog(p, ws))
    faktor, _, _ = _e2e.anzeige(leinwand[2], leinwand[3])
    skalierung = _e2e.prozent(faktor)
    bild = _e2e.export_groesse(FOTO_BREITE, FOTO_HOEHE)

    # the save-name dialog: on the screen, laid out for its client area; the picture is written
    def namensdialog(was):
        p.knopf_druecken("Komplettes Bild speichern ...")
        dialog = p.fenster(FRAGE_BILD, "dialog")
        r, c, e = layout_abwarten(p, lambda: p.fenster(FRAGE_BILD, "dialog"), ws, FRAGE_BILD,
                                  lambda b, h: namensdialog_soll(b, h, bild, skalierung),
                                  f"Lage der Gadgets im {was}", befunde)
        befunde.pruefen(pruefe, innen(r, _e2e.SCHIRM), f"Rahmen des {was}s {r} nicht auf dem Schirm")
        befunde.pruefen(auf_dem_schirm, c, e, 0, was)
        befunde.pruefen(ws.ohne_sprung, p, FRAGE_BILD, r, was)
        befunde.pruefen(ws.ohne_beschwerde, p, FRAGE_BILD, was)
        ws.tippen(p, "Bildname:", dialog, "foto")
        gleich_bis(lambda: p.feldtext("Bildname:", dialog), "foto", "getippter Bildname")
        p.knopf_druecken("OK", dialog)
        return r, c

    r, c = namensdialog("Namensdialog")
    ausmessen(umgebung.name, "Namensdialog", r, c)
    _e2e.gespeichert_melden(p, "Das Bild", "foto.jpg")
    _e2e.gespeicherte_datei_pruefen(os.path.join(p.ordner, "foto.jpg"), bild, (0, 0, FOTO_BREITE, FOTO_HOEHE))

    # the same name again: the collision dialog
    namensdialog("zweiten Namensdialog")
    konflikt = p.fenster(KONFLIKT + "*", "dialog")
    r, c, e = layout_abwarten(p, lambda: p.fenster(KONFLIKT + "*", "dialog"), ws, KONFLIKT,
                              lambda b, h: konfliktdialog_soll(b, h, "foto", bild),
                              "Lage der Gadgets im Konfliktdialog", befunde)
    befunde.pruefen(pruefe, innen(r, _e2e.SCHIRM), f"Rahmen des Konfliktdialogs {r} nicht auf dem Schirm")
    befunde.pruefen(auf_dem_schirm, c, e, 0, "Konfliktdialog")
    befunde.pruefen(ws.ohne_sprung, p, KONFLIKT, r, "Konfliktdialog")
    befunde.pruefen(ws.ohne_beschwerde, p, KONFLIKT, "Konfliktdialog")
    ausmessen(umgebung.name, "Konfliktdialog", r, c)
    p.knopf_druecken("Abbrechen", konflikt)
    p.verschwunden(konflikt)
    gleich_bis(p.statuszeile, "Es wurde nichts gespeichert", "Statuszeile nach \"Abbrechen\"")
    pruefe_gleich(_e2e.dateien(p), ["foto.jpg"], "geschriebene Dateien")

    # after the dialogs the keyboard is back in the main window, without a click: Ctrl+O opens the
    # file dialog (Ctrl+F4 would not do: KDE's and Xfce's window managers take it for themselves)
    dialog = befunde.pruefen(dateidialog, p, ws)
    if dialog is None:
        befunde.liste[-1] = "Strg+O nach den Dialogen (ohne Klick) erreicht das Hauptfenster nicht: " + befunde.liste[-1]
    elif os.environ.get("KADRINO_E2E_BILDER"):
        bild_aufnehmen(sitzung, umgebung, p, ws, os.environ["KADRINO_E2E_BILDER"], dialog)
    else:
        p.knopf_druecken("Abbrechen", dialog)
        p.verschwunden(dialog)
    p.knopf_druecken("Programm beenden")
    pruefe_gleich(p.ende_abwarten(), 0, "Exit-Code nach \"Programm beenden\"")
    _e2e.ausgabe_sauber(p)
    befunde.abschliessen()


UMGEBUNGEN = ("openbox", "kwin", "xfwm4", "icewm", "i3", "sway", "sway_2", "fluxbox", "mutter_x11",
              "gnome_wayland")


def szenarien(e2e):
    """The scenarios desktop_<name>, each marked with the desktop it runs on."""
    global _e2e
    _e2e = e2e
    tabelle = {}
    for name in UMGEBUNGEN:
        def szenario(sitzung, ordner, name=name):
            return szenario_desktop(sitzung, ordner, name)

        szenario.umgebung = name
        tabelle["desktop_" + name] = szenario
    return tabelle
