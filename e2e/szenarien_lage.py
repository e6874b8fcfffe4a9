"""Where the program's windows stay and go: moved by the user, on two monitors, and at a device pixel ratio.

- verschieben_<desktop>: on every X11 desktop, on a screen of two RandR monitors, the user moves the main
  window and the save-name dialog off the left edge, above the top edge and onto the other monitor; the
  program takes each configure as the user's (its placement log shows it, and "handlung nichts" for it), and
  the window stays where the window manager put it.
- monitore_links, monitore_rechts: under openbox, the primary monitor on the left or the right; the main
  window fills the primary, the user moves it onto the other, and both save dialogs and the message box open
  there, the dialogs centred over the main window.
- skaliert_2, skaliert_1_5: under openbox on a 3840 x 2160 screen at QT_SCALE_FACTOR 2 and 1.5: the main
  window's frame fills the screen, reaching past an edge by less than one logical pixel where the frame's
  device pixels have no exact place.
"""

import math
import os

import fotos
import platzierung
import xfenster
from sitzung import Fehlschlag, gleich_bis, pruefe, pruefe_gleich, warten_bis

LINKS = ("LINKS", 0, 0, 1920, 1080)
RECHTS = ("RECHTS", 1920, 0, 1920, 1080)
HAUPT_MUSTER = "^Kadrino(: .*)?$"
FRAGE_BILD = "Unter welchem Namen soll das Bild gespeichert werden?"
FRAGE_MUSTER = "^Unter welchem Namen soll das Bild gespeichert werden\\?"
KONFLIKT_MUSTER = "^Bildname bereits vorhanden"
MELDUNG_MUSTER = "^Kadrino 0\\.2$"


def _e2e():
    import kadrino_e2e  # noqa: E402 -- imported late: it imports this module for its table
    return kadrino_e2e


def protokoll(p):
    """The program's placement lines so far, each (window name, the rest of the line)."""
    eigene, _ = platzierung.trennen(p.ausgabe(ganz=True))
    return [tuple(z.split(" ", 1)) for z in eigene.splitlines() if " " in z]


def abgebildet_abwarten(p, name):
    warten_bis(lambda: any(f == name and r.startswith("abgebildet") for f, r in protokoll(p)),
               f"{name} abgebildet")


def innen(r, flaeche):
    x, y, b, h = r
    fx, fy, fb, fh = flaeche
    return fx <= x and fy <= y and x + b <= fx + fb and y + h <= fy + fh


MAXIMIERT = ("_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ")


def nicht_maximiert(sitzung, p, muster):
    """A window that the window manager maximized because it fills the work area (KDE's vertically, mutter
    both ways) is put back to normal first, as a user's drag of its title bar does: a maximized window is not
    moved by a request."""
    kennung = int(p.x_fenster(muster))
    if not any(a in xfenster.fensterzustand(sitzung.env, kennung) for a in MAXIMIERT):
        return
    xfenster.zustand_entfernen(sitzung.env, kennung, *MAXIMIERT)
    warten_bis(lambda: not any(a in xfenster.fensterzustand(sitzung.env, kennung) for a in MAXIMIERT),
               "Fenster nicht mehr maximiert")


def verschieben(sitzung, p, muster, name, x, y, was):
    """Moves the program's window as a user does (its client to (x, y)); the program must take the configure
    that follows as the user's: it logs it and does nothing, and the window stays where the window manager
    put it. Returns the client's rectangle there."""
    env = sitzung.env
    kennung = int(p.x_fenster(muster))
    vorher = xfenster.geometrie(env, kennung)
    beginn = len(protokoll(p))
    sitzung.xdotool("windowmove", kennung, x, y)

    def angekommen():
        jetzt = xfenster.geometrie(env, kennung)
        if jetzt == vorher:
            return None
        zeilen = protokoll(p)[beginn:]
        gesucht = "konfiguriert klient " + " ".join(map(str, jetzt)) + " "
        # the configure of where the window is now, and the action the program logged right after it
        if any(f == name and r.startswith(gesucht) for f, r in zeilen[:-1]):
            return jetzt, zeilen
        return None

    try:
        jetzt, zeilen = warten_bis(angekommen, f"{was}: nach ({x}, {y}) verschoben")
    except Fehlschlag as fehler:
        zuletzt = [r for f, r in protokoll(p)[beginn:] if f == name][-6:]
        raise Fehlschlag(f"{was}: vom Benutzer nach ({x}, {y}) verschoben, Client zuletzt bei "
                         f"{xfenster.geometrie(env, kennung)}, das Programm meldete {zuletzt}") from fehler
    handlungen = [r for f, r in zeilen if f == name and r.startswith("handlung")]
    pruefe(all(h == "handlung nichts" for h in handlungen),
           f"{was}: das Programm versetzt das vom Benutzer nach ({x}, {y}) verschobene Fenster: {handlungen}")
    pruefe_gleich(xfenster.geometrie(env, kennung), jetzt, f"{was}: Lage nach dem Verschieben nach ({x}, {y})")
    return jetzt


def monitor_von(rechteck, monitore):
    """The monitor that holds the centre of rechteck."""
    x, y, b, h = rechteck
    mx, my = x + b // 2, y + h // 2
    return next((m for m in monitore if m[1] <= mx < m[1] + m[3] and m[2] <= my < m[2] + m[4]), None)


# ---- moved by the user, on every X11 desktop ----

def szenario_verschieben(sitzung, ordner, desktop):
    e2e = _e2e()
    # what the window manager reported for the user's moves, for the placement tables (make
    # platzierung-aufnehmen), once every process has ended
    sitzung.desktop.aufraeumen.insert(0, lambda: platzierung.aufnehmen(sitzung.wurzel, "verschieben_" + desktop))
    foto = fotos.foto_schreiben(os.path.join(ordner, "urlaub.jpg"), e2e.FOTO_BREITE, e2e.FOTO_HOEHE)
    p = e2e.starten(sitzung, variablen={"QT_LOGGING_RULES": platzierung.REGELN})
    abgebildet_abwarten(p, "hauptfenster")
    p.ablegen(foto)
    gleich_bis(p.titel, "Kadrino: " + foto, "Fenstertitel nach dem Ablegen", frist=20)
    monitore = (LINKS, RECHTS)
    # a tiling window manager decides where its tiled main window goes: only its floating dialog moves
    if desktop != "i3":
        nicht_maximiert(sitzung, p, HAUPT_MUSTER)
        for x, y in ((-300, 100), (200, -150), (RECHTS[1] + 1, 22)):
            verschieben(sitzung, p, HAUPT_MUSTER, "hauptfenster", x, y, "Hauptfenster")
    haupt = xfenster.geometrie(sitzung.env, int(p.x_fenster()))

    p.knopf_druecken("Komplettes Bild speichern ...")
    dialog = p.fenster(FRAGE_BILD, "dialog")
    abgebildet_abwarten(p, "namen_erfragen")
    rahmen = xfenster.rahmen_geometrie(sitzung.env, int(p.x_fenster(FRAGE_MUSTER)))
    pruefe_gleich(monitor_von(rahmen, monitore), monitor_von(haupt, monitore),
                  f"Monitor des Namensdialogs (Rahmen {rahmen}, Hauptfenster {haupt})")
    anderer = LINKS if monitor_von(haupt, monitore) == RECHTS else RECHTS
    for x, y in ((-300, 100), (200, -150), (anderer[1] + 200, 150)):
        verschieben(sitzung, p, FRAGE_MUSTER, "namen_erfragen", x, y, "Namensdialog")
    p.knopf_druecken("Abbrechen", dialog)
    p.verschwunden(dialog)
    p.knopf_druecken("Programm beenden")
    pruefe_gleich(p.ende_abwarten(), 0, "Exit-Code nach \"Programm beenden\"")


# ---- two monitors, either of them the primary ----

def zentriert_soll(haupt, groesse):
    x, y, b, h = haupt
    return x + (b - groesse[0]) // 2, y + (h - groesse[1]) // 2, *groesse


def dialog_pruefen(sitzung, p, muster, name, haupt, was):
    """The dialog's frame: centred over the main window's (which fills its monitor, so centred is inside)."""
    abgebildet_abwarten(p, name)
    rahmen = xfenster.rahmen_geometrie(sitzung.env, int(p.x_fenster(muster)))
    pruefe_gleich(rahmen, zentriert_soll(haupt, rahmen[2:]), f"Rahmen des {was} über dem Hauptfenster {haupt}")


def meldung_pruefen(sitzung, p, monitor, text):
    """The message box lies on monitor; closed with its button."""
    env = sitzung.env
    p.meldung()
    rahmen = warten_bis(lambda: xfenster.rahmen_geometrie(env, int(p.x_fenster(MELDUNG_MUSTER))), "Meldung")
    pruefe(innen(rahmen, monitor[1:]), f"Meldung bei {rahmen} nicht auf dem Monitor {monitor}")
    p.meldung_bestaetigen(text)


def szenario_monitore(sitzung, ordner):
    e2e = _e2e()
    env = sitzung.env
    primaer, anderer = sitzung.desktop.monitore
    foto = fotos.foto_schreiben(os.path.join(ordner, "urlaub.jpg"), e2e.FOTO_BREITE, e2e.FOTO_HOEHE)
    p = e2e.starten(sitzung, variablen={"QT_LOGGING_RULES": platzierung.REGELN})
    # openbox reserves nothing: the primary monitor is the work area the main window fills
    gleich_bis(lambda: xfenster.rahmen_geometrie(env, int(p.x_fenster())), primaer[1:],
               "Außenrahmen des Hauptfensters = primärer Monitor")
    abgebildet_abwarten(p, "hauptfenster")
    p.ablegen(foto)
    gleich_bis(p.titel, "Kadrino: " + foto, "Fenstertitel nach dem Ablegen", frist=20)
    # the client by as much inside the other monitor as it is inside its frame now
    kennung = int(p.x_fenster())
    (rx, ry, _, _), (kx, ky, _, _) = xfenster.rahmen_geometrie(env, kennung), xfenster.geometrie(env, kennung)
    verschieben(sitzung, p, HAUPT_MUSTER, "hauptfenster", anderer[1] + kx - rx, anderer[2] + ky - ry,
                "Hauptfenster")
    haupt = xfenster.rahmen_geometrie(env, int(p.x_fenster()))
    pruefe_gleich(haupt, anderer[1:], "Außenrahmen des Hauptfensters auf dem anderen Monitor")

    # Qt's own dialogs follow the main window too; the About text keeps the primary's size
    p.fokussieren()
    p.tasten("ctrl+i")
    box, text = p.meldung()
    pruefe("Desktop: 1920 x 1080" in text, f"Ctrl+I nennt nicht den primären Monitor: {text!r}")
    meldung_pruefen(sitzung, p, anderer, text)
    p.fokussieren()
    p.tasten("ctrl+o")
    dateidialog = p.fenster(e2e.DATEIDIALOG, "dialog")
    rahmen = warten_bis(lambda: xfenster.rahmen_geometrie(env, int(p.x_fenster("^" + e2e.DATEIDIALOG + "$"))),
                        "Dateidialog")
    pruefe(innen(rahmen, anderer[1:]), f"Dateidialog bei {rahmen} nicht auf dem Monitor {anderer}")
    p.knopf_druecken("Abbrechen", dateidialog)
    p.verschwunden(dateidialog)

    p.knopf_druecken("Komplettes Bild speichern ...")
    dialog = p.fenster(FRAGE_BILD, "dialog")
    dialog_pruefen(sitzung, p, FRAGE_MUSTER, "namen_erfragen", haupt, "Namensdialogs")
    e2e.namen_bestaetigen(p, dialog, "foto")
    meldung_pruefen(sitzung, p, anderer, "Das Bild wurde unter dem Namen 'foto.jpg' gespeichert")

    p.knopf_druecken("Komplettes Bild speichern ...")
    dialog = p.fenster(FRAGE_BILD, "dialog")
    e2e.namen_bestaetigen(p, dialog, "foto")
    konflikt = p.fenster(e2e.KONFLIKT, "dialog")
    dialog_pruefen(sitzung, p, KONFLIKT_MUSTER, "namen_klaeren", haupt, "Konfliktdialogs")
    p.knopf_druecken("Abbrechen", konflikt)
    p.verschwunden(konflikt)
    gleich_bis(p.statuszeile, "Es wurde nichts gespeichert", "Statuszeile nach \"Abbrechen\"")
    p.knopf_druecken("Programm beenden")
    pruefe_gleich(p.ende_abwarten(), 0, "Exit-Code nach \"Programm beenden\"")


# ---- a device pixel ratio ----

def szenario_skaliert(sitzung, _ordner, faktor):
    e2e = _e2e()
    env = sitzung.env
    breite, hoehe = sitzung.desktop.schirm
    p = e2e.starten(sitzung, variablen={"QT_LOGGING_RULES": platzierung.REGELN, "QT_SCALE_FACTOR": str(faktor)})
    abgebildet_abwarten(p, "hauptfenster")
    # past an edge by less than one logical pixel, never inside it
    ueber = math.ceil(faktor) - 1

    gesehen = []

    def fuellt():
        x, y, b, h = rahmen = xfenster.rahmen_geometrie(env, int(p.x_fenster()))
        gesehen[:] = [rahmen]
        return all(0 <= r <= ueber for r in (-x, -y, x + b - breite, y + h - hoehe))

    try:
        warten_bis(fuellt, "Außenrahmen des Hauptfensters füllt den Schirm")
    except Fehlschlag as fehler:
        raise Fehlschlag(f"Außenrahmen des Hauptfensters bei {faktor}: {gesehen} füllt den Schirm {breite} x "
                         f"{hoehe} nicht (bis {ueber} Pixel darüber hinaus)") from fehler
    print(f"| openbox | Hauptfenster bei {faktor} | Rahmen {gesehen[0]} |", flush=True)
    p.knopf_druecken("Programm beenden")
    pruefe_gleich(p.ende_abwarten(), 0, "Exit-Code nach \"Programm beenden\"")


X11_DESKTOPS = ("openbox", "kwin", "xfwm4", "icewm", "i3", "fluxbox", "mutter_x11")


def szenarien():
    tabelle = {}
    for desktop in X11_DESKTOPS:
        def verschoben(sitzung, ordner, desktop=desktop):
            return szenario_verschieben(sitzung, ordner, desktop)

        verschoben.umgebung = desktop
        verschoben.schirm = (3840, 1080)
        verschoben.monitore = (LINKS, RECHTS)
        tabelle["verschieben_" + desktop] = verschoben
    for name, monitore in (("monitore_links", (LINKS, RECHTS)), ("monitore_rechts", (RECHTS, LINKS))):
        def zwei(sitzung, ordner):
            return szenario_monitore(sitzung, ordner)

        zwei.umgebung = "openbox"
        zwei.schirm = (3840, 1080)
        zwei.monitore = monitore
        tabelle[name] = zwei
    for name, faktor in (("skaliert_2", 2), ("skaliert_1_5", 1.5), ("skaliert_1_25", 1.25)):
        def skaliert(sitzung, ordner, faktor=faktor):
            return szenario_skaliert(sitzung, ordner, faktor)

        skaliert.umgebung = "openbox"
        skaliert.schirm = (3840, 2160)
        tabelle[name] = skaliert
    return tabelle
