"""Scenarios of the program's windows under a window manager (openbox): a dialog's
window events end with the dialog, and the keyboard comes back to the main window
after a message box, whatever was clicked meanwhile.

The helpers come from kadrino_e2e, imported when a scenario runs (that module
registers these scenarios in its table)."""

import os

import fotos
import xfenster
from sitzung import gleich_bis, pruefe, pruefe_gleich, warten_bis


def _e2e():
    import kadrino_e2e  # noqa: E402 -- imported late: it imports this module for its table
    return kadrino_e2e


def szenario_fenstermanager_fuenf_schliessen(sitzung, ordner):
    """Five close requests (WM_DELETE_WINDOW) sent to the save-name dialog in quick
    succession: the dialog closes as cancelled, the program runs on with its photo,
    and it still ends with exit code 0 when asked to."""
    e2e = _e2e()
    foto = fotos.foto_schreiben(os.path.join(ordner, "urlaub.jpg"), e2e.FOTO_BREITE, e2e.FOTO_HOEHE)
    p = e2e.starten(sitzung)
    e2e.foto_laden(p, foto)
    p.knopf_druecken("Komplettes Bild speichern ...")
    dialog = p.fenster(e2e.FRAGE_BILD, "dialog")
    kennung = int(p.x_fenster("^" + e2e.FRAGE_BILD[:-1]))
    xfenster.fenster_schliessen(sitzung.env["DISPLAY"], kennung, mal=5)
    p.verschwunden(dialog)
    warten_bis(lambda: p.aktiviert(p.hauptfenster()), "Hauptfenster wieder bedienbar")
    p.laeuft_noch()
    pruefe_gleich(p.titel(), "Kadrino: " + foto, "Fenstertitel mit dem Foto")
    pruefe_gleich(p.statuszeile(), "Bild urlaub.jpg wird bearbeitet", "Statuszeile")
    pruefe_gleich(p.ablesungen(), ("0", "0", "4000.00000", "3000.00000", "1.33333337"), "Ablesungen")
    pruefe_gleich(e2e.dateien(p), [], "geschriebene Dateien")
    e2e.beenden_mit_strg_f4(p)


def szenario_fenstermanager_fokus_nach_meldung(sitzung, _fotos):
    """A click on the blocked main window while a message box is open: once the box
    is closed, the keyboard is back in the main window, and a shortcut works without
    any further click or focusing."""
    e2e = _e2e()
    p = e2e.starten(sitzung)
    p.fokussieren()
    p.tasten("F1")
    box, _ = p.meldung()
    p.aktiv_abwarten(box)
    # near the canvas's corner: the box lies over the middle of the main window
    lx, ly, _, _ = p.ausdehnung(p.leinwand())
    sitzung.xdotool("mousemove", lx + 20, ly + 20, "click", "1")
    # as a window manager does that gives the clicked window the input focus (KDE's): the blocked main
    # window holds the X focus while the box is still open
    sitzung.xdotool("windowfocus", "--sync", p.x_fenster())
    p.meldung_bestaetigen("Quendrik fragen")
    warten_bis(lambda: p.hat_zustand(p.hauptfenster(), p.pa.STATE_ACTIVE), "Hauptfenster wieder aktiv")
    # no click, no focusing: the shortcut must reach the main window as it is
    p.tasten("ctrl+i")
    box, text = p.meldung()
    pruefe("Version: 0.2" in text, f"Ctrl+I zeigt nicht die Programminformation: {text!r}")
    knoepfe = p.alle(box, lambda k: k.getRoleName() == "push button")
    p.druecken(knoepfe[0])
    p.verschwunden(box)
    # and once more after that box: Ctrl+O opens the file dialog
    warten_bis(lambda: p.hat_zustand(p.hauptfenster(), p.pa.STATE_ACTIVE), "Hauptfenster wieder aktiv")
    p.tasten("ctrl+o")
    dialog = p.fenster(e2e.DATEIDIALOG, "dialog")
    p.knopf_druecken("Abbrechen", dialog)
    p.verschwunden(dialog)
    if sitzung.desktop.umgebung.name == "kwin_x11":
        # KDE's window manager takes Ctrl+F4 for itself
        p.knopf_druecken("Programm beenden")
        pruefe_gleich(p.ende_abwarten(), 0, "Exit-Code nach \"Programm beenden\"")
    else:
        e2e.beenden_mit_strg_f4(p)


def _unter(umgebung, szenario):
    """szenario on another desktop than openbox (umgebungen.py)."""
    def unter(sitzung, ordner):
        return szenario(sitzung, ordner)

    unter.umgebung = umgebung
    return unter


SZENARIEN = {
    "fenstermanager_fuenf_schliessen": szenario_fenstermanager_fuenf_schliessen,
    "fenstermanager_fokus_nach_meldung": szenario_fenstermanager_fokus_nach_meldung,
    # KDE's window manager gives the clicked window the input focus itself
    "fokus_nach_meldung_kwin": _unter("kwin", szenario_fenstermanager_fokus_nach_meldung),
}
