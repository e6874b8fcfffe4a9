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


def logische_ausdehnung(p, knoten, faktor):
    """A widget's screen rectangle in logical pixels. Qt 6.4 reports AT-SPI extents in logical pixels."""
    return p.ausdehnung(knoten)


def szenario_hidpi(faktor):
    def szenario(sitzung, ordner):
        """The photo, and the save-name dialog's preview, at a ratio of faktor."""
        e2e = _e2e()
        foto = rauschfoto_schreiben(os.path.join(ordner, "rauschen.jpg"), FOTO_BREITE, FOTO_HOEHE)
        p = e2e.starten(sitzung, f"breite={FOTO_BREITE}", f"höhe={FOTO_HOEHE}",
                        variablen={"QT_SCALE_FACTOR": str(faktor)})
        e2e.oeffnen(p, foto)
        gleich_bis(p.titel, "Kadrino: " + foto, "Fenstertitel nach dem Öffnen", frist=20)
        gleich_bis(p.ablesungen, ("0", "0", "2400.00000", "1600.00000", "1.50000000"), "Ablesungen")
        lx, ly, cw, ch = p.ausdehnung(p.leinwand())
        print(f"Leinwand laut AT-SPI: {lx}, {ly}, {cw} x {ch}")
        _, aw, ah = e2e.anzeige(cw, ch, FOTO_BREITE, FOTO_HOEHE)
        keine_wiederholung(sitzung, geraete_rechteck((lx, ly, aw, ah), faktor), f"Foto auf der Leinwand bei {faktor}")
        p.knopf_druecken("Komplettes Bild speichern ...")
        dialog = p.fenster(e2e.FRAGE_BILD + "*", "dialog")
        vorschau = p.element(dialog, "filler", "Vorschau")
        vx, vy, vb, vh = p.ausdehnung(vorschau)
        print(f"Vorschau laut AT-SPI: {vx}, {vy}, {vb} x {vh}")
        keine_wiederholung(sitzung, geraete_rechteck((vx, vy, vb, vh), faktor), f"Vorschau im Namensdialog bei {faktor}")
        p.knopf_druecken("Abbrechen", dialog)
        p.verschwunden(dialog)
        e2e.beenden_mit_strg_f4(p)

    return szenario


SZENARIEN = {
    "hidpi_2": szenario_hidpi(2),
    "hidpi_1_5": szenario_hidpi(1.5),
}
