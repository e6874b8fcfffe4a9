"""Scenarios on a screen with more device pixels than logical ones (QT_SCALE_FACTOR 2 and 1.5, as on a
HiDPI monitor or under fractional scaling): the photo on the canvas and the pictures of both save dialogs
are made at the screen's resolution. A photo of fine noise makes every device column and row differ from its
neighbour; a picture made at logical size and enlarged by the screen repeats every second (at 2) or every
third (at 1.5) of them.

The helpers come from kadrino_e2e, imported when a scenario runs (that module registers these scenarios in
its table)."""

import os
import random
import subprocess

from sitzung import Fehlschlag, gleich_bis, pruefe, warten_bis

# larger than the canvas at both ratios, so every picture is made smaller than the photo and no device
# column may repeat another
FOTO_BREITE, FOTO_HOEHE = 2400, 1600

# device pixels left out at each edge of a checked rectangle: at 1.5 a logical edge may fall between two
# device pixels, and Qt rounds it to either
RAND = 2


def _e2e():
    import kadrino_e2e  # noqa: E402 -- imported late: it imports this module for its table
    return kadrino_e2e


def rauschfoto_schreiben(pfad, breite, hoehe):
    """A JPEG of random pixels at high quality: neighbouring pixels differ almost everywhere."""
    zufall = random.Random(21)
    ppm = pfad + ".ppm"
    with open(ppm, "wb") as datei:
        datei.write(f"P6\n{breite} {hoehe}\n255\n".encode())
        datei.write(zufall.randbytes(breite * hoehe * 3))
    with open(pfad, "wb") as ziel:
        subprocess.run(["cjpeg", "-quality", "95", ppm], stdout=ziel, check=True)
    os.remove(ppm)
    return pfad


def wiederholungen(pixel, breite, hoehe):
    """(columns equal to their right neighbour, rows equal to the one below) in RGB bytes of breite x hoehe."""
    zeilen = [pixel[y * breite * 3:(y + 1) * breite * 3] for y in range(hoehe)]
    gleiche_zeilen = sum(1 for y in range(hoehe - 1) if zeilen[y] == zeilen[y + 1])
    spalten = [b"".join(z[x * 3:x * 3 + 3] for z in zeilen) for x in range(breite)]
    gleiche_spalten = sum(1 for x in range(breite - 1) if spalten[x] == spalten[x + 1])
    return gleiche_spalten, gleiche_zeilen


def geraete_rechteck(rechteck, faktor):
    """A logical rectangle (x, y, w, h) on the screen in device pixels, less RAND at every edge."""
    x, y, b, h = rechteck
    links, oben = round(x * faktor) + RAND, round(y * faktor) + RAND
    return links, oben, round((x + b) * faktor) - RAND - links, round((y + h) * faktor) - RAND - oben


def keine_wiederholung(sitzung, rechteck, was):
    """No device column or row in the screen rectangle equals its neighbour; waits for the paint."""
    e2e = _e2e()
    x, y, b, h = rechteck
    pruefe(b > 100 and h > 100, f"{was}: zu kleiner Bereich {rechteck}")
    gesehen = []

    def pruefen():
        gesehen[:] = [wiederholungen(e2e.bildschirm_ausschnitt(sitzung, x, y, b, h), b, h)]
        return gesehen[0] == (0, 0)

    try:
        warten_bis(pruefen, was)
    except Fehlschlag:
        raise Fehlschlag(f"{was}: gleiche Nachbarspalten und -zeilen {gesehen[0] if gesehen else '?'} "
                         f"in {b} x {h} Gerätepixeln") from None
    print(f"{was}: {b} x {h} Gerätepixel, gleiche Nachbarspalten und -zeilen {gesehen[0]}")


def gruppen(indizes):
    """Runs of consecutive numbers, as (first, length)."""
    laeufe = []
    for i in indizes:
        if laeufe and laeufe[-1][0] + laeufe[-1][1] == i:
            laeufe[-1][1] += 1
        else:
            laeufe.append([i, 1])
    return [tuple(lauf) for lauf in laeufe]


def rahmen_lesen(pixel, breite, hoehe):
    """The white frame in RGB bytes of breite x hoehe over the noise photo: its rows and columns as runs
    (first, width), and whether each of its rows and columns is white from one side to the other."""
    weiss = b"\xff\xff\xff"

    def ist_weiss(x, y):
        i = (y * breite + x) * 3
        return pixel[i:i + 3] == weiss

    # no run of 100 white pixels happens by chance in the noise
    zeilen = gruppen(y for y in range(hoehe) if weiss * 100 in pixel[y * breite * 3:(y + 1) * breite * 3])
    spalten = gruppen(x for x in range(breite) if all(ist_weiss(x, y) for y in range(hoehe // 2 - 50, hoehe // 2 + 50)))
    if len(zeilen) != 2 or len(spalten) != 2:
        return zeilen, spalten, False
    links, rechts = spalten[0][0], spalten[1][0] + spalten[1][1]
    oben, unten = zeilen[0][0], zeilen[1][0] + zeilen[1][1]
    geschlossen = all(ist_weiss(x, y) for y, n in zeilen for y in range(y, y + n) for x in range(links, rechts)) and \
        all(ist_weiss(x, y) for x, n in spalten for x in range(x, x + n) for y in range(oben, unten))
    return zeilen, spalten, geschlossen


def rahmen_pruefen(p, sitzung, faktor, leinwand):
    """A selection dragged on the canvas: its frame (white, the colour at start) is round(faktor) device
    pixels wide on every side, the same on all four, with no gap along a side or at a corner."""
    gx, gy = round(leinwand[0] * faktor), round(leinwand[1] * faktor)
    # xdotool moves in device pixels
    sitzung.xdotool("mousemove", gx + 150, gy + 120, "mousedown", "1", "mousemove", gx + 300, gy + 250,
                    "mousemove", gx + 451, gy + 381, "mouseup", "1")
    warten_bis(lambda: p.knopf_aktiviert("Auswahl speichern ..."), "\"Auswahl speichern ...\" aktiviert")
    staerke = round(faktor)
    x, y, b, h = gx + 100, gy + 70, 400, 360
    gesehen = []

    def pruefen():
        gesehen[:] = [rahmen_lesen(_e2e().bildschirm_ausschnitt(sitzung, x, y, b, h), b, h)]
        zeilen, spalten, geschlossen = gesehen[0]
        return geschlossen and [n for _, n in zeilen + spalten] == [staerke] * 4

    try:
        warten_bis(pruefen, f"Rahmen bei {faktor}")
    except Fehlschlag:
        raise Fehlschlag(f"Rahmen bei {faktor}: Zeilen, Spalten, geschlossen {gesehen[0] if gesehen else '?'}") \
            from None
    print(f"Rahmen bei {faktor}: Zeilen und Spalten (Anfang, Stärke) {gesehen[0][:2]}")


def szenario_hidpi(faktor):
    def szenario(sitzung, ordner):
        """The photo on the canvas, the save-name dialog's preview and both pictures of the name-collision
        dialog at a ratio of faktor: no device column or row repeats its neighbour."""
        e2e = _e2e()
        foto = rauschfoto_schreiben(os.path.join(ordner, "rauschen.jpg"), FOTO_BREITE, FOTO_HOEHE)
        p = e2e.starten(sitzung, f"breite={FOTO_BREITE}", f"höhe={FOTO_HOEHE}",
                        variablen={"QT_SCALE_FACTOR": str(faktor)})
        e2e.oeffnen(p, foto)
        gleich_bis(p.titel, "Kadrino: " + foto, "Fenstertitel nach dem Öffnen", frist=20)
        gleich_bis(p.ablesungen, ("0", "0", "2400.00000", "1600.00000", "1.50000000"), "Ablesungen")
        # AT-SPI gives places and sizes in logical pixels
        lx, ly, cw, ch = p.ausdehnung(p.leinwand())
        _, aw, ah = e2e.anzeige(cw, ch, FOTO_BREITE, FOTO_HOEHE)
        keine_wiederholung(sitzung, geraete_rechteck((lx, ly, aw, ah), faktor), f"Foto auf der Leinwand bei {faktor}")
        rahmen_pruefen(p, sitzung, faktor, (lx, ly))
        p.knopf_druecken("Komplettes Bild speichern ...")
        dialog = p.fenster(e2e.FRAGE_BILD + "*", "dialog")
        vorschau = p.element(dialog, "filler", "Vorschau")
        keine_wiederholung(sitzung, geraete_rechteck(p.ausdehnung(vorschau), faktor),
                           f"Vorschau im Namensdialog bei {faktor}")
        e2e.namen_bestaetigen(p, dialog, "rauschen")
        e2e.gespeichert_melden(p, "Das Bild", "rauschen.jpg")

        # the same name again: both pictures of the collision dialog, reduced to share the screen
        p.knopf_druecken("Komplettes Bild speichern ...")
        dialog = p.fenster(e2e.FRAGE_BILD + "*", "dialog")
        e2e.namen_bestaetigen(p, dialog, "rauschen")
        dialog = p.fenster(e2e.KONFLIKT, "dialog")
        for name in ("Vorhandenes Bild", "Neues Bild"):
            rechteck = p.ausdehnung(p.element(dialog, "filler", name))
            keine_wiederholung(sitzung, geraete_rechteck(rechteck, faktor), f"{name} im Konfliktdialog bei {faktor}")
        p.knopf_druecken("Abbrechen", dialog)
        p.verschwunden(dialog)
        e2e.beenden_mit_strg_f4(p)

    return szenario


SZENARIEN = {
    "hidpi_2": szenario_hidpi(2),
    "hidpi_1_5": szenario_hidpi(1.5),
}
