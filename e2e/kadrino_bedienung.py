"""Operating one running Kadrino: read it over AT-SPI, drive it like a user.

Widgets are found by what the user sees or a screen reader announces: window
titles, label texts, buddy labels and accessible names, never by internals.
"""

import contextlib
import os
import subprocess

import xfenster
from sitzung import Fehlschlag, STANDARD_FRIST, ZEITFAKTOR, gleich_bis, pruefe_gleich, warten_bis

MELDUNGSTITEL = "Kadrino 0.2"


class Programm:
    def __init__(self, sitzung, prozess, ordner):
        self.sitzung = sitzung
        self.pa = sitzung.pyatspi
        self.prozess = prozess
        self.ordner = ordner  # the copy's directory, where saved pictures land
        self._app = None

    # ---- finding things over AT-SPI ----

    def app(self):
        if self._app is None:
            def suchen():
                self.laeuft_noch()
                desktop = self.pa.Registry.getDesktop(0)
                for i in range(desktop.childCount):
                    kind = desktop.getChildAtIndex(i)
                    if kind is not None and kind.get_process_id() == self.prozess.pid:
                        return kind
                return None

            self._app = warten_bis(suchen, "Kadrino erscheint über AT-SPI", frist=20)
        # pyatspi caches names and states; the program changes them all the time
        self._app.clear_cache()
        return self._app

    def laeuft_noch(self):
        if self.prozess.poll() is not None:
            raise Fehlschlag(f"Kadrino hat sich unerwartet beendet (Code {self.prozess.returncode}); "
                             f"Ausgabe: {self.ausgabe()}")

    def ausgabe(self, ganz=False):
        """What the program printed: its tail, or ganz all of it."""
        with contextlib.suppress(OSError), open(os.path.join(self.ordner, "ausgabe.txt"), "rb") as datei:
            text = datei.read().decode("utf-8", "replace")
            return text if ganz else text[-4000:]
        return ""

    def fenster_liste(self):
        app = self.app()
        return [app.getChildAtIndex(i) for i in range(app.childCount)]

    def fenster(self, titel=None, rolle=None, frist=STANDARD_FRIST):
        """The first top-level window with this title (or whose title starts with it
        when titel ends in '*') and role name."""
        def passt(f):
            if f is None:
                return False
            if rolle and f.getRoleName() != rolle:
                return False
            if titel is None:
                return True
            if titel.endswith("*"):
                return f.name.startswith(titel[:-1])
            return f.name == titel

        def suchen():
            for f in self.fenster_liste():
                if passt(f) and self.hat_zustand(f, self.pa.STATE_SHOWING):
                    return f
            return None

        return warten_bis(suchen, f"Fenster {titel!r} ({rolle or 'beliebig'})", frist)

    def hauptfenster(self):
        return self.fenster(None, "frame")

    def kein_fenster(self, titel, rolle=None, frist=STANDARD_FRIST):
        def weg():
            for f in self.fenster_liste():
                if f is None or not self.hat_zustand(f, self.pa.STATE_SHOWING):
                    continue
                if (rolle is None or f.getRoleName() == rolle) and (
                        f.name == titel or (titel.endswith("*") and f.name.startswith(titel[:-1]))):
                    return False
            return True

        warten_bis(weg, f"Fenster {titel!r} geschlossen", frist)

    def verschwunden(self, fenster, frist=STANDARD_FRIST):
        """Waits until this very window has closed (another one of the same title may follow it)."""
        def weg():
            if all(f is not fenster for f in self.fenster_liste()):
                return True
            zustand = fenster.getState()
            return zustand.contains(self.pa.STATE_DEFUNCT) or not zustand.contains(self.pa.STATE_SHOWING)

        warten_bis(weg, f"Fenster {fenster.name!r} geschlossen", frist)

    def alle(self, wurzel, bedingung, auslassen=()):
        """Every node below wurzel (itself included) for which bedingung holds,
        in tree order, not descending into nodes whose role is in auslassen."""
        gefunden = []
        stapel = [wurzel]
        while stapel:
            knoten = stapel.pop()
            if knoten is None:
                continue
            if bedingung(knoten):
                gefunden.append(knoten)
            if knoten is wurzel or knoten.getRoleName() not in auslassen:
                stapel.extend(knoten.getChildAtIndex(i) for i in reversed(range(knoten.childCount)))
        return gefunden

    def element(self, wurzel, rolle, name=None, beschreibung=None):
        # menus and drop-down lists are large and hold only menu and list items
        auslassen = () if rolle in ("menu item", "list item", "list") else ("menu bar", "combo box")
        treffer = self.alle(wurzel, lambda k: k.getRoleName() == rolle
                            and (name is None or k.name == name)
                            and (beschreibung is None or k.description == beschreibung), auslassen)
        if not treffer:
            raise Fehlschlag(f"kein {rolle} {name or beschreibung!r} in {wurzel.name!r}")
        return treffer[0]

    def hat_zustand(self, knoten, zustand):
        knoten.clear_cache()  # states change while a test holds on to the node
        return knoten.getState().contains(zustand)

    def aktiviert(self, knoten):
        return self.hat_zustand(knoten, self.pa.STATE_ENABLED)

    # ---- reading ----

    def titel(self):
        return self.hauptfenster().name

    def feld(self, name, fenster=None):
        return self.element(fenster or self.hauptfenster(), "text", name)

    def feldtext(self, name, fenster=None):
        return self.feld(name, fenster).queryText().getText(0, -1)

    def statuszeile(self):
        return self.element(self.hauptfenster(), "label", beschreibung="Statuszeile").name

    def ablesungen(self):
        """The readouts x, y, Breite, Höhe and the ratio field, as the user reads them."""
        felder = {k.name: k for k in self.alle(self.hauptfenster(), lambda k: k.getRoleName() == "text",
                                                ("menu bar", "combo box"))}
        return tuple(felder[n].queryText().getText(0, -1) for n in ("x:", "y:", "Breite:", "Höhe:", "Verhältnis"))

    def knopf(self, name, fenster=None):
        return self.element(fenster or self.hauptfenster(), "push button", name)

    def knopf_aktiviert(self, name, fenster=None):
        return self.aktiviert(self.knopf(name, fenster))

    def ausdehnung(self, knoten):
        e = knoten.queryComponent().getExtents(self.pa.DESKTOP_COORDS)
        return e.x, e.y, e.width, e.height

    # ---- acting ----

    def druecken(self, knoten):
        """Presses a button or menu item through its accessible action.

        The call returns before any dialog the action opens has closed: the
        program only queues the click and handles it in its own loop."""
        aktion = knoten.queryAction()
        for i in range(aktion.nActions):
            if aktion.getName(i) in ("press", "Press", "click", "Toggle", "toggle"):
                aktion.doAction(i)
                return
        raise Fehlschlag(f"{knoten.name!r} hat keine Drück-Aktion")

    def knopf_druecken(self, name, fenster=None):
        knopf = self.knopf(name, fenster)
        warten_bis(lambda: self.aktiviert(self.knopf(name, fenster)), f"Knopf {name!r} aktiviert")
        self.druecken(knopf)

    def x_fenster(self, titel_muster="^Kadrino(: .*)?$"):
        """The X window id of the program's window whose title matches (POSIX regex);
        by default the main window, titled "Kadrino" or "Kadrino: " and a path."""
        def suchen():
            ergebnis = subprocess.run(
                ["xdotool", "search", "--all", "--onlyvisible", "--pid", str(self.prozess.pid),
                 "--name", titel_muster],
                env=self.sitzung.env, capture_output=True, text=True, timeout=30)
            ids = ergebnis.stdout.split()
            return ids[0] if len(ids) == 1 else None

        return warten_bis(suchen, f"X-Fenster {titel_muster!r}")

    def fokussieren(self):
        """Gives the main window the keyboard focus; without a window manager
        nothing else does, and shortcuts would go nowhere."""
        kennung = self.x_fenster()
        self.sitzung.xdotool("windowfocus", "--sync", kennung)
        warten_bis(lambda: self.hat_zustand(self.hauptfenster(), self.pa.STATE_ACTIVE), "Hauptfenster aktiv")

    def tasten(self, *tasten):
        self.sitzung.xdotool("key", "--clearmodifiers", *tasten)

    def tippen(self, text):
        self.sitzung.xdotool("type", "--delay", "5", text)

    def feld_fokussiert(self, name, fenster):
        return self.hat_zustand(self.feld(name, fenster), self.pa.STATE_FOCUSED)

    def feld_tippen(self, name, text, fenster=None, ersetzen=True):
        """Clicks into a text field and types, as a user does (the program reacts
        to user edits only, not to text set over AT-SPI)."""
        f = fenster or self.hauptfenster()
        x, y, b, h = self.ausdehnung(self.feld(name, f))
        self.sitzung.xdotool("mousemove", x + b // 2, y + h // 2, "click", "1")
        warten_bis(lambda: self.feld_fokussiert(name, f), f"Feld {name!r} fokussiert")
        if ersetzen:
            self.tasten("ctrl+a", "BackSpace")
        self.tippen(text)

    def ziehen(self, start, ziel, zwischen=3):
        """Drags with the left button from start to ziel, both in canvas pixels.

        The pointer first moves to the start, since the program anchors a
        selection at the last reported mouse position."""
        lx, ly, _, _ = self.ausdehnung(self.leinwand())
        (x0, y0), (x1, y1) = start, ziel
        befehl = ["mousemove", lx + x0, ly + y0, "mousedown", "1"]
        for i in range(1, zwischen + 1):
            befehl += ["mousemove", lx + x0 + (x1 - x0) * i // zwischen, ly + y0 + (y1 - y0) * i // zwischen]
        befehl += ["mouseup", "1"]
        self.sitzung.xdotool(*befehl)

    def leinwand(self):
        return self.element(self.hauptfenster(), "filler", "Leinwand")

    def proportion_waehlen(self, eintrag):
        """Picks an entry of the proportion box with the mouse, as a user does."""
        box = self.element(self.hauptfenster(), "combo box")
        x, y, b, h = self.ausdehnung(box)
        self.sitzung.xdotool("mousemove", x + b // 2, y + h // 2, "click", "1")

        def eintrag_sichtbar():
            # the list keeps its items (with stale places) while closed: wait for it to show
            liste = self.element(self.element(self.hauptfenster(), "combo box"), "list")
            if not self.hat_zustand(liste, self.pa.STATE_SHOWING):
                return None
            ex, ey, eb, eh = self.ausdehnung(self.element(liste, "list item", eintrag))
            lx, ly, lb, lh = self.ausdehnung(liste)
            return (ex, ey, min(eb, lb), eh) if eb > 0 and eh > 0 and ly <= ey < ly + lh else None

        ex, ey, eb, eh = warten_bis(eintrag_sichtbar, f"Eintrag {eintrag!r} in der Liste")
        self.sitzung.xdotool("mousemove", ex + eb // 2, ey + eh // 2, "click", "1")
        gleich_bis(lambda: self.element(self.hauptfenster(), "combo box").name, eintrag, "Proportion gewählt")

    def menue_waehlen(self, menue, eintrag):
        """Opens a menu of the menu bar with the mouse and clicks one of its items."""
        titel = self.element(self.hauptfenster(), "menu item", menue)
        x, y, b, h = self.ausdehnung(titel)
        self.sitzung.xdotool("mousemove", x + b // 2, y + h // 2, "click", "1")

        def eintrag_sichtbar():
            klappe = self.element(self.element(self.hauptfenster(), "menu item", menue), "popup menu")
            if not self.hat_zustand(klappe, self.pa.STATE_SHOWING):
                return None
            ex, ey, eb, eh = self.ausdehnung(self.element(klappe, "menu item", eintrag))
            return (ex, ey, eb, eh) if eb > 0 and eh > 0 and ey > y else None

        ex, ey, eb, eh = warten_bis(eintrag_sichtbar, f"Menüeintrag {menue} > {eintrag} sichtbar")
        self.sitzung.xdotool("mousemove", ex + eb // 2, ey + eh // 2, "click", "1")

    def ablegen(self, *pfade):
        """Drops files onto the canvas, as from a file manager."""
        x, y, b, h = self.ausdehnung(self.leinwand())
        xfenster.dateien_ablegen(self.sitzung.env["DISPLAY"], int(self.x_fenster()), x + b // 2, y + h // 2, pfade)

    # ---- message boxes ----

    def meldung(self, frist=STANDARD_FRIST):
        """Waits for a message box and returns (box, its text)."""
        box = self.fenster(MELDUNGSTITEL, "alert", frist)
        texte = [k.name for k in self.alle(box, lambda k: k.getRoleName() == "label") if k.name]
        return box, "\n".join(texte)

    def meldung_bestaetigen(self, erwartet, frist=STANDARD_FRIST):
        """Checks the text of the message box that must now be open and closes it with "OK"."""
        box, text = self.meldung(frist)
        pruefe_gleich(text, erwartet, "Text der Meldung")
        knoepfe = self.alle(box, lambda k: k.getRoleName() == "push button")
        pruefe_gleich([k.name for k in knoepfe], ["OK"], "Knöpfe der Meldung")
        self.druecken(knoepfe[0])
        self.verschwunden(box)

    # ---- the file-open dialog ----

    def dateidialog_oeffnen(self):
        """Ctrl+O; returns the file dialog once its file-name field has the keyboard focus."""
        self.fokussieren()
        self.tasten("ctrl+o")
        dialog = self.fenster("Das zuzuschneidende Bild auswählen", "dialog")
        namensfeld = warten_bis(
            lambda: next(iter(self.alle(dialog, lambda k: k.getRoleName() == "text"
                                        and self.hat_zustand(k, self.pa.STATE_FOCUSED))), None),
            "Namensfeld des Dateidialogs hat den Fokus")
        return dialog, namensfeld

    def datei_oeffnen(self, pfad):
        """Ctrl+O, the path typed into the file dialog's name field, Enter."""
        dialog, namensfeld = self.dateidialog_oeffnen()
        self.tippen(pfad)
        gleich_bis(lambda: namensfeld.queryText().getText(0, -1), pfad, "getippter Pfad im Dateidialog")
        self.tasten("Return")
        return dialog

    def aktiv_abwarten(self, fenster):
        """Waits until a window has the keyboard focus, so that keys go to it."""
        warten_bis(lambda: self.hat_zustand(fenster, self.pa.STATE_ACTIVE), f"Fenster {fenster.name!r} aktiv")

    # ---- ending ----

    def schliessen_anfordern(self, titel_muster="^Kadrino(: .*)?$"):
        """What a window manager's close box does, by default to the main window."""
        xfenster.fenster_schliessen(self.sitzung.env["DISPLAY"], int(self.x_fenster(titel_muster)))

    def ende_abwarten(self, frist=STANDARD_FRIST):
        try:
            return self.prozess.wait(frist * ZEITFAKTOR)
        except subprocess.TimeoutExpired:
            raise Fehlschlag("Kadrino hat sich nicht beendet") from None
