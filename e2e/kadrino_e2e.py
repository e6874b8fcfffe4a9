#!/usr/bin/python3
"""End-to-end scenarios: the real Kadrino under Xvfb, read over AT-SPI, driven with xdotool.

Usage: kadrino_e2e.py --programm build/kadrino [SCENARIO ...]
Each scenario runs on a desktop of its own and ends every process it started.
KADRINO_E2E_ZEITFAKTOR stretches all deadlines (the sanitizer build is slow);
KADRINO_E2E_BEHALTEN keeps the files of a failed run.
"""

import argparse
import contextlib
import datetime
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import time
import traceback

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import exportgrenze_e2e  # noqa: E402
import fotos  # noqa: E402
import platzierung  # noqa: E402
import szenarien_fenster  # noqa: E402
import szenarien_hidpi  # noqa: E402
import xfenster  # noqa: E402
from sitzung import Fehlschlag, Sitzung, Uebersprungen, gleich_bis, pruefe, pruefe_gleich, warten_bis  # noqa: E402

# scenarios under a window manager: openbox runs on the display before the program starts
MIT_FENSTERMANAGER = "fenstermanager_"

FOTO_BREITE, FOTO_HOEHE = 4000, 3000
DATEIDIALOG = "Das zuzuschneidende Bild auswählen"
FRAGE_AUSSCHNITT = "Unter welchem Namen soll der Ausschnitt gespeichert werden?"
FRAGE_BILD = "Unter welchem Namen soll das Bild gespeichert werden?"
KONFLIKT = "Bildname bereits vorhanden*"
FARBDIALOG = "Farbauswahl"  # Qt's own colour dialog, in German


# ---- the arithmetic a user can check by hand: display scale, readouts, export size ----

def f32(wert):
    return struct.unpack("f", struct.pack("f", wert))[0]


def anzeige(cw, ch, w=FOTO_BREITE, h=FOTO_HOEHE):
    """(factor, display width, display height) of a w x h photo on a cw x ch canvas."""
    faktor = f32(max(w / cw, h / ch)) if w > cw or h > ch else 1.0
    return faktor, int(w / faktor + 0.4), int(h / faktor + 0.4)


def verhaeltnis_text(breite, hoehe):
    return "%#.9g" % f32(f32(breite) / f32(hoehe))


def erwartete_ablesung(faktor, aw, ah, verhaeltnis, start, ziel, w=FOTO_BREITE, h=FOTO_HOEHE):
    """Readouts after a drag from start to ziel (canvas pixels) with monotonic moves.

    The selection is anchored at start and its far corner follows the pointer,
    both clamped to the shown photo; a locked ratio derives the height from the
    width and pulls the width back where the height would leave the photo.
    Photo pixels = floor(canvas pixels x factor + 1/2), kept inside the photo."""
    def klemmen(p):
        return min(max(p[0], 0), aw), min(max(p[1], 0), ah)

    (x1, y1), (mx, my) = klemmen(start), klemmen(ziel)
    x2, y2 = x1, y1
    if mx > x1:
        x2 = mx
    else:
        x1 = mx
    if verhaeltnis == 0:
        y2 = my
    else:
        y2 = y1 + int(verhaeltnis * (x2 - x1) + 0.5)
        if y2 > ah:
            y2 = ah
            breite = int((y2 - y1) / verhaeltnis + 0.5)
            if mx > x1:
                x2 = x1 + breite
            else:
                x1 = x2 - breite
    x = min(int(min(x1, x2) * faktor + 0.5), w)
    y = min(int(min(y1, y2) * faktor + 0.5), h)
    b = min(int(abs(x2 - x1) * faktor + 0.5), w - x)
    hh = int(b * verhaeltnis + 0.5) if verhaeltnis else int(abs(y2 - y1) * faktor + 0.5)
    hh = min(hh, h - y)
    return str(x), str(y), str(b), str(hh), verhaeltnis_text(abs(x2 - x1), abs(y2 - y1))


def export_faktor(b, h, grenze_b=600, grenze_h=600):
    """Scale-down of a saved b x h rectangle: uniformly to fit the limits, never up."""
    return f32(max(b / grenze_b, h / grenze_h)) if b > grenze_b or h > grenze_h else 1.0


def export_groesse(b, h, grenze_b=600, grenze_h=600):
    """Size of the written picture."""
    faktor = export_faktor(b, h, grenze_b, grenze_h)
    return int(b / faktor + f32(0.4)), int(h / faktor + f32(0.4))


def prozent(faktor):
    return int(100 / faktor + 0.5)


# ---- helpers shared by the scenarios ----

def starten(sitzung, *argumente, variablen=None):
    p = sitzung.programm_starten(*argumente, variablen=variablen)
    p.hauptfenster()
    return p


def oeffnen(p, pfad):
    p.datei_oeffnen(pfad)
    p.kein_fenster(DATEIDIALOG)


def foto_laden(p, pfad):
    oeffnen(p, pfad)
    gleich_bis(p.titel, "Kadrino: " + pfad, "Fenstertitel nach dem Öffnen", frist=20)
    gleich_bis(p.ablesungen, ("0", "0", "4000.00000", "3000.00000", "1.33333337"), "Ablesungen nach dem Öffnen")


def leinwand_masse(p):
    _, _, cw, ch = p.ausdehnung(p.leinwand())
    return cw, ch


def auswaehlen(p, start, ziel, verhaeltnis=0.0, foto=(FOTO_BREITE, FOTO_HOEHE)):
    """Drags a selection and waits for the readouts the user should then see."""
    faktor, aw, ah = anzeige(*leinwand_masse(p), *foto)
    erwartet = erwartete_ablesung(faktor, aw, ah, verhaeltnis, start, ziel, *foto)
    p.ziehen(start, ziel)
    gleich_bis(p.ablesungen, erwartet, f"Ablesungen nach dem Ziehen von {start} nach {ziel}")
    warten_bis(lambda: p.knopf_aktiviert("Auswahl speichern ..."), "\"Auswahl speichern ...\" aktiviert")
    return tuple(int(a) for a in erwartet[:4])


def bildschirm_ausschnitt(sitzung, x, y, b, h):
    """RGB bytes of a screen rectangle, read from the X server."""
    ergebnis = subprocess.run(
        ["import", "-window", "root", "-crop", f"{b}x{h}+{x}+{y}", "+repage", "-depth", "8", "ppm:-"],
        env=sitzung.env, capture_output=True, check=True, timeout=60)
    return ergebnis.stdout[len(ergebnis.stdout) - b * h * 3:]


def pixel_abwarten(sitzung, x, y, passt, was):
    """Waits until the screen pixel (x, y) satisfies passt(r, g, b); paints come after the handlers. x may
    instead be a function giving the point, asked again at each look: a new window's manager may still move it."""
    gesehen = []

    def pruefen():
        px, py = x() if callable(x) else (x, y)
        gesehen[:] = [tuple(bildschirm_ausschnitt(sitzung, px, py, 1, 1))]
        return passt(*gesehen[0])

    try:
        warten_bis(pruefen, was)
    except Fehlschlag:
        raise Fehlschlag(f"{was}: Pixel {gesehen[0] if gesehen else '?'}") from None


def foto_farbe(sx, sy, w=FOTO_BREITE, h=FOTO_HOEHE, grau=False):
    """Whether a pixel shows the test photo at its point (sx, sy): red and green
    ramps, or for a grey photo the green ramp in all three channels."""
    rot = sy * 255 / (h - 1) if grau else sx * 255 / (w - 1)
    return lambda r, g, b: abs(r - rot) <= 6 and abs(g - sy * 255 / (h - 1)) <= 6


def zeigt_foto(faktor, x, y, w=FOTO_BREITE, h=FOTO_HOEHE):
    """Whether a canvas pixel at (x, y) shows the photo shown with this factor."""
    return foto_farbe(x * faktor, y * faktor, w, h)


def vorschau_pruefen(p, vorschau, rechteck, abmessung, was, grau=False):
    """A preview panel shows the picture made from the rectangle (x, y, b, h) of the
    photo at the size abmessung: its middle pixel matches the photo where that
    output pixel was taken from."""
    x, y, b, h = rechteck
    _, _, pb, ph = p.ausdehnung(vorschau)
    ox, oy = (pb // 2) * abmessung[0] // pb, (ph // 2) * abmessung[1] // ph
    sx, sy = x + (ox + 0.5) * b / abmessung[0] - 0.5, y + (oy + 0.5) * h / abmessung[1] - 0.5

    def mitte():
        px, py, _, _ = p.ausdehnung(vorschau)
        return px + pb // 2, py + ph // 2

    pixel_abwarten(p.sitzung, mitte, None, foto_farbe(sx, sy, grau=grau), f"Mitte der Vorschau {was}")


def namensdialog_oeffnen(p, knopf, frage, rechteck, skalierung, grenzen=(600, 600), grau=False):
    """Presses a save button. The name dialog opens with the output size, the scale,
    a preview of the picture to be written and a disabled "OK"; the main window is
    locked meanwhile. Returns the dialog and the output size."""
    p.knopf_druecken(knopf)
    dialog = p.fenster(frage, "dialog")
    abmessung = export_groesse(rechteck[2], rechteck[3], *grenzen)
    angaben = [k.name for k in p.alle(dialog, lambda k: k.getRoleName() == "label"
                                      and k.name.startswith(("Abmessung", "Skalierung")))]
    pruefe_gleich(angaben, ["Abmessung: %d x %d" % abmessung, f"Skalierung: {skalierung} %"],
                  "Größe und Skalierung im Namensdialog")
    vorschau = p.element(dialog, "filler", "Vorschau")
    # the outputs here are small enough to be previewed unreduced
    pruefe_gleich(p.ausdehnung(vorschau)[2:], abmessung, "Größe der Vorschau")
    vorschau_pruefen(p, vorschau, rechteck, abmessung, "im Namensdialog", grau)
    pruefe(not p.aktiviert(p.hauptfenster()), "Hauptfenster bleibt während des Namensdialogs bedienbar")
    pruefe(not p.knopf_aktiviert("OK", dialog), "\"OK\" ist vor der Eingabe eines Namens aktiviert")
    return dialog, abmessung


def namen_bestaetigen(p, dialog, name):
    p.feld_tippen("Bildname:", name, dialog)
    gleich_bis(lambda: p.feldtext("Bildname:", dialog), name, "getippter Bildname")
    p.knopf_druecken("OK", dialog)


def gespeichert_melden(p, bezeichnung, datei):
    p.meldung_bestaetigen(f"{bezeichnung} wurde unter dem Namen '{datei}' gespeichert")
    gleich_bis(p.statuszeile, f"{bezeichnung} wurde als {datei} gespeichert", "Statuszeile nach dem Speichern")
    warten_bis(lambda: p.aktiviert(p.hauptfenster()), "Hauptfenster wieder bedienbar")


def gespeicherte_datei_pruefen(pfad, abmessung, rechteck, grau=False):
    """A baseline three-component JPEG of the given size, no source metadata,
    showing the photo's rectangle (x, y, b, h): red and green encode the
    source column and row, so the outer columns and rows tell where it came
    from (a grey photo holds only the rows' ramp)."""
    pruefe(os.path.isfile(pfad), f"{pfad} wurde nicht geschrieben")
    sof, breite, hoehe, komponenten = fotos.jpeg_kopf(pfad)
    pruefe_gleich(sof, 0xC0, f"SOF-Marker von {os.path.basename(pfad)} (C0 = baseline)")
    pruefe_gleich((breite, hoehe), abmessung, f"Größe von {os.path.basename(pfad)}")
    pruefe_gleich(komponenten, 3, f"Farbkomponenten von {os.path.basename(pfad)}")
    marker = fotos.marker_liste(pfad)
    pruefe(0xFE not in marker and 0xE1 not in marker,
           f"{os.path.basename(pfad)} trägt Metadaten der Quelle (Marker {[hex(m) for m in marker]})")

    db, dh, pixel = fotos.dekodieren(pfad)
    x, y, b, h = rechteck
    # source position of the first and last output column and row (bilinear, pixel centres)
    def quelle(i, anzahl, start, laenge):
        return start + (i + 0.5) * laenge / anzahl - 0.5

    # the generator floors, so its ramp sits half a level below the exact line
    pruefungen = [
        ("linke Spalte, Rot", fotos.spalten_mittel(pixel, db, dh, 0, 0), quelle(0, db, x, b) * 255 / 3999 - 0.5),
        ("rechte Spalte, Rot", fotos.spalten_mittel(pixel, db, dh, db - 1, 0),
         quelle(db - 1, db, x, b) * 255 / 3999 - 0.5),
        ("obere Zeile, Grün", fotos.zeilen_mittel(pixel, db, 0, 1), quelle(0, dh, y, h) * 255 / 2999 - 0.5),
        ("untere Zeile, Grün", fotos.zeilen_mittel(pixel, db, dh - 1, 1), quelle(dh - 1, dh, y, h) * 255 / 2999 - 0.5),
    ]
    if grau:
        pruefungen = pruefungen[2:]
    for was, gelesen, erwartet in pruefungen:
        pruefe(abs(gelesen - erwartet) <= 4, f"{os.path.basename(pfad)}, {was}: erwartet etwa {erwartet:.1f}, "
                                             f"gelesen {gelesen:.1f} (falscher Ausschnitt?)")


def dateien(p):
    """The pictures saved beside the program."""
    return sorted(n for n in os.listdir(p.ordner) if n.endswith(".jpg") and os.path.isfile(os.path.join(p.ordner, n)))


def ausgabe_sauber(p):
    """The sanitizer build reports memory and undefined-behaviour errors in the program's output; the
    program's own placement lines are not among them, whatever they quote."""
    _, ausgabe = platzierung.trennen(p.ausgabe(ganz=True))
    for zeichen in ("ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"):
        pruefe(zeichen not in ausgabe, f"Sanitizer-Meldung in der Ausgabe von Kadrino:\n{ausgabe[-4000:]}")


def farbdialog_oeffnen(p):
    p.fokussieren()
    p.tasten("ctrl+f")
    dialog = p.fenster(FARBDIALOG, "dialog")
    p.aktiv_abwarten(dialog)
    return dialog


def beenden_mit_strg_f4(p):
    p.fokussieren()
    p.tasten("ctrl+F4")
    pruefe_gleich(p.ende_abwarten(), 0, "Exit-Code nach Strg+F4")
    ausgabe_sauber(p)


# ---- scenarios ----

def szenario_start(sitzung, _fotos):
    """Start options, the initial window, and the help, About and colour dialogs from their shortcuts."""
    faelle = [
        (("breite=800", "höhe=450", "quer=0", "proportion=16:9"), ("800", "450"), False, "16:9"),
        ((), ("600", "600"), True, "Frei"),
    ]
    for argumente, grenzen, querformat, proportion in faelle:
        p = starten(sitzung, *argumente)
        was = f"Start mit {' '.join(argumente) or 'nichts'}"
        pruefe_gleich((p.feldtext("Max-Breite:"), p.feldtext("Max-Höhe:")), grenzen, f"{was}: Grenzfelder")
        pruefe_gleich(p.hat_zustand(p.element(p.hauptfenster(), "check box", "Querformat"), p.pa.STATE_CHECKED),
                      querformat, f"{was}: \"Querformat\" angekreuzt")
        pruefe_gleich(p.element(p.hauptfenster(), "combo box").name, proportion, f"{was}: Proportion")
        pruefe_gleich(p.titel(), "Kadrino", f"{was}: Fenstertitel")
        pruefe_gleich(p.ablesungen(), ("", "", "", "", ""), f"{was}: Ablesungen")
        pruefe_gleich([p.aktiviert(p.feld(n)) for n in ("x:", "y:", "Breite:", "Höhe:")], [False] * 4,
                      f"{was}: Ablesefelder gesperrt")
        pruefe_gleich([p.knopf_aktiviert(k) for k in ("Komplettes Bild speichern ...", "Auswahl speichern ...",
                                                       "Programm beenden")],
                      [False, False, True], f"{was}: Knöpfe aktiviert")
        pruefe_gleich(p.statuszeile(), "", f"{was}: Statuszeile")
        pruefe_gleich(p.ausdehnung(p.hauptfenster()), (0, 0, 1920, 1080), f"{was}: Hauptfenster füllt den Schirm")
        if argumente:
            beenden_mit_strg_f4(p)

    # without a photo the canvas asks for one: black text from (50, 50) on white
    lx, ly, _, _ = p.ausdehnung(p.leinwand())

    def dunkle_pixel(y, hoehe):
        streifen = bildschirm_ausschnitt(sitzung, lx, ly + y, 1000, hoehe)
        return sum(1 for i in range(0, len(streifen), 3) if max(streifen[i:i + 3]) < 80)

    warten_bis(lambda: dunkle_pixel(50, 40) > 500, "Aufforderung auf der leeren Leinwand")
    pruefe_gleich((dunkle_pixel(0, 48), dunkle_pixel(100, 60)), (0, 0), "dunkle Pixel über und unter dem Text")

    # the shortcuts of the help and settings menus
    p.fokussieren()
    p.tasten("F1")
    p.meldung_bestaetigen("Quendrik fragen")
    p.fokussieren()
    p.tasten("ctrl+i")
    _, text = p.meldung()
    jahr = datetime.date.today().year
    pruefe(f"{jahr} Quendrik\n" in text, f"Über-Text ohne Jahr und Autor: {text!r}")
    pruefe(text.endswith("Version: 0.2\n\nDesktop: 1920 x 1080"), f"Über-Text endet falsch: {text!r}")
    p.meldung_bestaetigen(text)
    # Ctrl+F opens the colour dialog preset to the frame colour, white at first
    farbdialog = farbdialog_oeffnen(p)
    pruefe_gleich(p.feldtext("HTML:", farbdialog), "#ffffff", "Farbdialog voreingestellt")
    p.tasten("Escape")
    p.kein_fenster(FARBDIALOG, "dialog")
    beenden_mit_strg_f4(p)


def szenario_beenden(sitzung, _fotos):
    """Every way out ends the program at once with exit code 0."""
    def menue_beenden(p):
        p.menue_waehlen("Datei", "Beenden")

    def knopf_beenden(p):
        x, y, b, h = p.ausdehnung(p.knopf("Programm beenden"))
        sitzung.xdotool("mousemove", x + b // 2, y + h // 2, "click", "1")

    def strg_f4(p):
        p.fokussieren()
        p.tasten("ctrl+F4")

    wege = [
        ("Strg+F4", strg_f4),
        ("Datei > Beenden", menue_beenden),
        ("\"Programm beenden\"", knopf_beenden),
        ("Schließfeld", lambda p: p.schliessen_anfordern()),
    ]
    for name, weg in wege:
        p = starten(sitzung)
        weg(p)
        pruefe_gleich(p.ende_abwarten(), 0, f"Exit-Code nach {name}")
        ausgabe_sauber(p)


def szenario_oeffnen(sitzung, ordner):
    """Opening through the file dialog: refusals that dialog lets through, then a
    photo whose path, name and size show in title, status line, readouts and canvas."""
    foto = fotos.foto_schreiben(os.path.join(ordner, "Urlaub.JPG"), FOTO_BREITE, FOTO_HOEHE)
    jpeg = os.path.join(ordner, "urlaub.jpeg")
    shutil.copy(foto, jpeg)
    leer = os.path.join(ordner, "leer.jpg")
    open(leer, "wb").close()

    p = starten(sitzung)

    def unveraendert(titel, status, ablesungen, was):
        pruefe_gleich(p.titel(), titel, f"Titel nach {was}")
        pruefe_gleich(p.statuszeile(), status, f"Statuszeile nach {was}")
        pruefe_gleich(p.ablesungen(), ablesungen, f"Ablesungen nach {was}")

    def abbrechen():
        p.dateidialog_oeffnen()
        p.tasten("Escape")
        p.kein_fenster(DATEIDIALOG)

    abbrechen()
    unveraendert("Kadrino", "", ("",) * 5, "abgebrochenem Öffnen")
    ablehnungen = [
        (leer, "Die Datei leer.jpg ist leer (0 Bytes)"),
        (jpeg, "Die Datei urlaub.jpeg kann nicht eingefügt werden"),
    ]
    for pfad, meldung in ablehnungen:
        oeffnen(p, pfad)
        p.meldung_bestaetigen(meldung)
        unveraendert("Kadrino", "", ("",) * 5, f"abgelehntem {os.path.basename(pfad)}")
        pruefe(not p.knopf_aktiviert("Komplettes Bild speichern ..."), "Speichern ohne Bild aktiviert")

    foto_laden(p, foto)
    gleich_bis(p.statuszeile, "Bild Urlaub.JPG wird bearbeitet", "Statuszeile nach dem Öffnen")
    pruefe(p.knopf_aktiviert("Komplettes Bild speichern ..."), "\"Komplettes Bild speichern ...\" nicht aktiviert")
    pruefe(not p.knopf_aktiviert("Auswahl speichern ..."), "\"Auswahl speichern ...\" ohne Auswahl aktiviert")

    # the canvas shows the photo scaled into its top-left corner and white beyond it
    lx, ly, cw, ch = p.ausdehnung(p.leinwand())
    faktor, aw, ah = anzeige(cw, ch)
    proben = [(10, 10), (aw // 2, ah // 2), (aw - 3, ah - 3), (aw // 3, ah - 20)]
    for x, y in proben:
        pixel_abwarten(sitzung, lx + x, ly + y, zeigt_foto(faktor, x, y),
                       f"Leinwandpixel ({x}, {y}) zeigt das Foto (etwa Rot {x * faktor * 255 / 3999:.0f}, "
                       f"Grün {y * faktor * 255 / 2999:.0f})")
    if aw + 5 < cw:
        weiss = bildschirm_ausschnitt(sitzung, lx + aw + 2, ly + ah // 2, 3, 1)
        pruefe_gleich(set(weiss), {255}, "Leinwand rechts neben dem Foto")

    zustand = (p.titel(), p.statuszeile(), p.ablesungen())
    oeffnen(p, leer)
    p.meldung_bestaetigen("Die Datei leer.jpg ist leer (0 Bytes)")
    unveraendert(*zustand, "abgelehnter Datei bei geladenem Foto")
    abbrechen()
    unveraendert(*zustand, "abgebrochenem Öffnen bei geladenem Foto")
    beenden_mit_strg_f4(p)


def szenario_ablegen(sitzung, ordner):
    """Files dropped onto the window, as from a file manager: each refusal with its
    message, several files taken in one after another, a small photo at its own size."""
    klein = fotos.foto_schreiben(os.path.join(ordner, "klein.jpg"), 400, 300)
    mittel = fotos.foto_schreiben(os.path.join(ordner, "mittel.JPG"), 640, 480)
    leer = os.path.join(ordner, "leer.jpg")
    open(leer, "wb").close()
    jpeg = os.path.join(ordner, "klein.jpeg")
    shutil.copy(klein, jpeg)
    p = starten(sitzung)

    ablehnungen = [
        (ordner, "Verzeichnisse funktionieren nicht"),
        (os.path.join(ordner, "weg.jpg"), "Die Datei weg.jpg wurde nicht gefunden"),
        (os.path.join(ordner, "weg.png"), "Die Datei weg.png kann nicht eingefügt werden"),
        (leer, "Die Datei leer.jpg ist leer (0 Bytes)"),
        (jpeg, "Die Datei klein.jpeg kann nicht eingefügt werden"),
    ]
    for pfad, meldung in ablehnungen:
        p.ablegen(pfad)
        p.meldung_bestaetigen(meldung)
        pruefe_gleich((p.titel(), p.statuszeile()), ("Kadrino", ""), f"Titel und Statuszeile nach {meldung!r}")

    # several files at once: taken in the order given, each refusal shown, the last photo stays
    p.ablegen(leer, klein, jpeg, mittel)
    p.meldung_bestaetigen("Die Datei leer.jpg ist leer (0 Bytes)")
    p.meldung_bestaetigen("Die Datei klein.jpeg kann nicht eingefügt werden")
    gleich_bis(p.titel, "Kadrino: " + mittel, "Titel nach dem Ablegen mehrerer Dateien")
    gleich_bis(p.statuszeile, "Bild mittel.JPG wird bearbeitet", "Statuszeile nach dem Ablegen mehrerer Dateien")
    gleich_bis(p.ablesungen, ("0", "0", "640.000000", "480.000000", "1.33333337"), "Ablesungen des kleinen Fotos")

    # smaller than the canvas: shown unscaled in the top-left corner, white around it
    lx, ly, _, _ = p.ausdehnung(p.leinwand())
    for x, y in [(0, 0), (639, 479), (320, 240)]:
        pixel_abwarten(sitzung, lx + x, ly + y, zeigt_foto(1.0, x, y, 640, 480), f"Leinwandpixel ({x}, {y})")
    for x, y in [(645, 240), (320, 485)]:
        pixel_abwarten(sitzung, lx + x, ly + y, lambda *rgb: rgb == (255, 255, 255), f"Leinwandpixel ({x}, {y}) weiß")

    # a drag past the small photo stops at its edges
    auswaehlen(p, (500, 400), (900, 700), foto=(640, 480))
    pruefe_gleich(p.ablesungen()[:4], ("500", "400", "140", "80"), "Auswahl bis an den Rand des kleinen Fotos")

    # a refused drop leaves the loaded photo alone
    zustand = (p.titel(), p.statuszeile(), p.ablesungen())
    p.ablegen(ordner)
    p.meldung_bestaetigen("Verzeichnisse funktionieren nicht")
    pruefe_gleich((p.titel(), p.statuszeile(), p.ablesungen()), zustand, "Zustand nach abgelehntem Verzeichnis")
    beenden_mit_strg_f4(p)


def szenario_einlese_spur(sitzung, ordner):
    """The intake trace switched on (kadrino.einlesen): each drop logs its steps in order, from the file to the
    picture in the window, and the whole; the second drop takes the first photo's memory; a drop that is
    refused logs nothing."""
    foto = fotos.foto_schreiben(os.path.join(ordner, "spur.jpg"), 2400, 1600)
    p = starten(sitzung, variablen={"QT_LOGGING_RULES": "kadrino.einlesen.debug=true"})

    def zeilen():
        with open(os.path.join(p.ordner, "ausgabe.txt"), "rb") as datei:
            return [z for z in datei.read().decode("utf-8", "replace").splitlines() if "kadrino.einlesen:" in z]

    # the photo's memory is taken before the file is read for bands, after it for one decoder
    schritte = ["datei gelesen", "anzeige fertig", "uebernommen", "leinwand gemalt", "im fenster", "zusammen"]
    for n in (1, 2):
        p.ablegen(foto)
        gleich_bis(p.titel, "Kadrino: " + foto, f"Titel nach Ablage {n}")
        warten_bis(lambda: sum("zusammen" in z for z in zeilen()) == n, f"Spur der Ablage {n} vollständig")
        letzte = zeilen()[-len(zeilen()) // n:]
        stellen = [next((i for i, z in enumerate(letzte) if s in z), -1) for s in schritte]
        pruefe(-1 not in stellen and stellen == sorted(stellen), f"Schritte der Ablage {n} in ihrer Folge: {letzte}")
        # the second drop of the same photo is decoded into the memory of the one it replaces
        speicher = "speicher angelegt" if n == 1 else "speicher des alten fotos"
        pruefe(any(speicher in z for z in letzte), f"Ablage {n}: {speicher}: {letzte}")
        pruefe(all(re.search(r"[0-9.]+ ms  cpu +[0-9.]+ ms  fehler [0-9]+$", z) for z in letzte),
               f"jede Zeile mit Zeit, Prozessorzeit und Seitenfehlern: {letzte}")
    p.ablegen(ordner)
    p.meldung_bestaetigen("Verzeichnisse funktionieren nicht")
    pruefe_gleich(sum("zusammen" in z for z in zeilen()), 2, "Spuren nach abgelehnter Ablage")
    beenden_mit_strg_f4(p)


def szenario_auswahl(sitzung, ordner):
    """Free and ratio-locked selections dragged with the mouse, read back in photo
    pixels, and drawn in the chosen frame colour."""
    foto = fotos.foto_schreiben(os.path.join(ordner, "urlaub.jpg"), FOTO_BREITE, FOTO_HOEHE)
    # the box shows 16:9 from the start, yet the selection stays free until an entry is picked
    p = starten(sitzung, "proportion=16:9")
    foto_laden(p, foto)
    # a red frame, so that the canvas shows where the selection lies
    farbdialog = farbdialog_oeffnen(p)
    p.feld_tippen("HTML:", "#ff0000", farbdialog)
    p.knopf_druecken("OK", farbdialog)
    p.kein_fenster(FARBDIALOG, "dialog")
    farbdialog = farbdialog_oeffnen(p)
    pruefe_gleich(p.feldtext("HTML:", farbdialog), "#ff0000", "Farbdialog zeigt die gewählte Rahmenfarbe")
    p.tasten("Escape")
    p.kein_fenster(FARBDIALOG, "dialog")

    lx, ly, cw, ch = p.ausdehnung(p.leinwand())
    faktor, aw, ah = anzeige(cw, ch)
    quer_16_9 = f32(9) / f32(16)
    hoch_16_9 = f32(1 / quer_16_9)
    zuege = [
        # (proportion to pick first, ratio then in force, start, end)
        (None, 0.0, (100, 100), (500, 400)),
        (None, 0.0, (600, 700), (300, 200)),  # up and to the left
        ("Frei", 0.0, (aw - 200, ah - 150), (aw + 300, ah + 60)),  # past the photo's corner: clamped
        ("16:9", quer_16_9, (200, 100), (600, 800)),  # the vertical pointer position plays no part
        (None, quer_16_9, (100, ah - 100), (900, ah - 80)),  # the height runs out: width pulled back
        ("Querformat", hoch_16_9, (100, 100), (400, 200)),  # portrait
        ("5:4", f32(1 / f32(f32(4) / f32(5))), (500, 60), (700, 90)),  # still portrait: read when picked
        ("Frei", 0.0, (50, 60), (250, 90)),
    ]
    for auswahl, verhaeltnis, start, ziel in zuege:
        if auswahl == "Querformat":
            querformat = p.element(p.hauptfenster(), "check box", "Querformat")
            x, y, b, h = p.ausdehnung(querformat)
            sitzung.xdotool("mousemove", x + 8, y + h // 2, "click", "1")
            warten_bis(lambda: not p.hat_zustand(p.element(p.hauptfenster(), "check box", "Querformat"),
                                                 p.pa.STATE_CHECKED), "\"Querformat\" abgehakt")
        elif auswahl:
            p.proportion_waehlen(auswahl)
        auswaehlen(p, start, ziel, verhaeltnis)

    # the last selection's frame in red on the photo; inside it the photo itself
    (x1, y1), (x2, y2) = (50, 60), (250, 90)
    proben = [((x1 + x2) // 2, y1, (255, 0, 0)), (x2, (y1 + y2) // 2, (255, 0, 0)),
              ((x1 + x2) // 2, y2, (255, 0, 0)), (x1, (y1 + y2) // 2, (255, 0, 0)),
              ((x1 + x2) // 2, (y1 + y2) // 2, None)]
    for x, y, farbe in proben:
        if farbe:
            pixel_abwarten(sitzung, lx + x, ly + y, lambda *rgb: rgb == farbe, f"Rahmenpixel ({x}, {y}) rot")
        else:
            pixel_abwarten(sitzung, lx + x, ly + y, zeigt_foto(faktor, x, y), f"Pixel ({x}, {y}) im Rahmen zeigt das Foto")

    # a click without movement changes no readout and leaves nothing to save
    vorher = p.ablesungen()
    sitzung.xdotool("mousemove", lx + 700, ly + 300, "click", "1")
    warten_bis(lambda: not p.knopf_aktiviert("Auswahl speichern ..."), "\"Auswahl speichern ...\" gesperrt")
    pruefe_gleich(p.ablesungen(), vorher, "Ablesungen nach einem Klick ohne Ziehen")
    beenden_mit_strg_f4(p)


def szenario_speichern(sitzung, ordner):
    """Saving the whole photo and a selection: the name dialog, names normalised, the
    file's size, format and content, no metadata of the source; cancelling writes
    nothing; a failed write is reported; limits of 20 or less are refused."""
    foto = fotos.foto_schreiben(os.path.join(ordner, "urlaub.jpg"), FOTO_BREITE, FOTO_HOEHE, metadaten=True)
    grau = fotos.foto_schreiben(os.path.join(ordner, "grau.jpg"), FOTO_BREITE, FOTO_HOEHE, grau=True)
    p = starten(sitzung)
    foto_laden(p, foto)
    anzeige_faktor, aw, ah = anzeige(*leinwand_masse(p))
    ganz = (0, 0, FOTO_BREITE, FOTO_HOEHE)

    # the whole photo with limits 600 x 600; its scale label gives the canvas's scale.
    # A name of two letters and a blank is too short.
    dialog, abmessung = namensdialog_oeffnen(p, "Komplettes Bild speichern ...", FRAGE_BILD, ganz,
                                             prozent(anzeige_faktor))
    pruefe_gleich(abmessung, (600, 450), "Ausgabegröße des ganzen Fotos")
    namen_bestaetigen(p, dialog, "ab ")
    p.meldung_bestaetigen("Name noch zu kurz")
    namen_bestaetigen(p, dialog, "  FOTO.JPG")
    gespeichert_melden(p, "Das Bild", "foto.jpg")
    gespeicherte_datei_pruefen(os.path.join(p.ordner, "foto.jpg"), abmessung, ganz)

    # a selection reaching past the photo's bottom-right corner
    rechteck = auswaehlen(p, (aw - 240, ah - 230), (aw + 100, ah + 50))
    auswahl_prozent = prozent(export_faktor(*rechteck[2:]))
    dialog, abmessung = namensdialog_oeffnen(p, "Auswahl speichern ...", FRAGE_AUSSCHNITT, rechteck, auswahl_prozent)
    namen_bestaetigen(p, dialog, "Urlaub Bild")
    gespeichert_melden(p, "Der Ausschnitt", "urlaub_bild.jpg")
    gespeicherte_datei_pruefen(os.path.join(p.ordner, "urlaub_bild.jpg"), abmessung, rechteck)

    # cancelling the name dialog, or closing it or the main window, writes nothing,
    # leaves the status line and keeps the program running
    abbrueche = [
        ("\"Abbrechen\"", lambda dialog: p.knopf_druecken("Abbrechen", dialog)),
        ("Schließfeld des Dialogs", lambda _: p.schliessen_anfordern("^" + FRAGE_AUSSCHNITT[:-1])),
        ("Schließfeld des Hauptfensters", lambda _: p.schliessen_anfordern()),
    ]
    for weg, abbrechen in abbrueche:
        dialog, _ = namensdialog_oeffnen(p, "Auswahl speichern ...", FRAGE_AUSSCHNITT, rechteck, auswahl_prozent)
        abbrechen(dialog)
        p.verschwunden(dialog)
        warten_bis(lambda: p.aktiviert(p.hauptfenster()), f"Hauptfenster nach {weg} wieder bedienbar")
        pruefe_gleich(p.statuszeile(), "Der Ausschnitt wurde als urlaub_bild.jpg gespeichert",
                      f"Statuszeile nach {weg}")
        pruefe_gleich(dateien(p), ["foto.jpg", "urlaub_bild.jpg"], f"Dateien nach {weg}")
        p.laeuft_noch()

    # a directory in the way: no collision dialog, the write fails with a serious message
    os.mkdir(os.path.join(p.ordner, "bilder.jpg"))
    dialog, _ = namensdialog_oeffnen(p, "Auswahl speichern ...", FRAGE_AUSSCHNITT, rechteck, auswahl_prozent)
    namen_bestaetigen(p, dialog, "Bilder")
    p.meldung_bestaetigen("Der Ausschnitt konnte nicht gespeichert werden")
    pruefe_gleich(p.statuszeile(), "Der Ausschnitt konnte  nicht als bilder.jpg gespeichert werden",
                  "Statuszeile nach misslungenem Schreiben")
    pruefe_gleich(os.listdir(os.path.join(p.ordner, "bilder.jpg")), [], "Verzeichnis bilder.jpg nach dem Versuch")

    # limits of 20 or less are refused before anything is asked
    p.feld_tippen("Max-Breite:", "20")
    gleich_bis(lambda: p.feldtext("Max-Breite:"), "20", "getippte Max-Breite")
    p.knopf_druecken("Auswahl speichern ...")
    p.meldung_bestaetigen("Die Werte für Breite und Höhe müssen größer als 20 sein")
    pruefe_gleich(p.statuszeile(), "Die Werte für Breite und Höhe müssen größer als 20 sein",
                  "Statuszeile bei zu kleiner Grenze")

    # 21 is enough; a grey photo taken in over the first one is written with three components
    p.feld_tippen("Max-Breite:", "21")
    gleich_bis(lambda: p.feldtext("Max-Breite:"), "21", "getippte Max-Breite")
    foto_laden(p, grau)
    dialog, abmessung = namensdialog_oeffnen(p, "Komplettes Bild speichern ...", FRAGE_BILD, ganz,
                                             prozent(anzeige_faktor), grenzen=(21, 600), grau=True)
    namen_bestaetigen(p, dialog, "grau")
    gespeichert_melden(p, "Das Bild", "grau.jpg")
    gespeicherte_datei_pruefen(os.path.join(p.ordner, "grau.jpg"), abmessung, ganz, grau=True)
    _, _, pixel = fotos.dekodieren(os.path.join(p.ordner, "grau.jpg"))
    pruefe(all(pixel[i] == pixel[i + 1] == pixel[i + 2] for i in range(0, len(pixel), 3)),
           "grau.jpg ist nicht grau")
    pruefe_gleich(dateien(p), ["foto.jpg", "grau.jpg", "urlaub_bild.jpg"], "geschriebene Dateien")
    beenden_mit_strg_f4(p)


def szenario_namenskonflikt(sitzung, ordner):
    """Saving under a taken name: the dialog shows both pictures; replace, take
    another name, or give up."""
    foto = fotos.foto_schreiben(os.path.join(ordner, "urlaub.jpg"), FOTO_BREITE, FOTO_HOEHE)
    p = starten(sitzung)
    foto_laden(p, foto)
    ziel = os.path.join(p.ordner, "urlaub_bild.jpg")

    def speichern(rechteck, name):
        dialog, abmessung = namensdialog_oeffnen(p, "Auswahl speichern ...", FRAGE_AUSSCHNITT, rechteck,
                                                 prozent(export_faktor(*rechteck[2:])))
        namen_bestaetigen(p, dialog, name)
        return abmessung

    def konflikt(rechteck, name, vorhanden, vorhanden_groesse):
        """Saves rechteck as name, which is taken by the picture of the rectangle vorhanden."""
        groesse = speichern(rechteck, name)
        dialog = p.fenster(KONFLIKT, "dialog")
        # pictures this small are shown unreduced
        pruefe_gleich(dialog.name, "Bildname bereits vorhanden (Max: 1880 x 860) alt: 1.00000000 neu: 1.00000000",
                      "Titel des Konfliktdialogs")
        pruefe_gleich(p.feldtext("Neuer Name", dialog), "urlaub_bild", "vorgeschlagener neuer Name")
        pruefe(not p.knopf_aktiviert("Anderen Namen verwenden", dialog),
               "\"Anderen Namen verwenden\" mit dem vorhandenen Namen aktiviert")
        groessen = [k.name for k in p.alle(dialog, lambda k: k.getRoleName() == "label" and " x " in k.name)]
        pruefe_gleich(groessen, ["%d x %d" % vorhanden_groesse, "%d x %d" % groesse],
                      "Größen alt und neu im Konfliktdialog")
        vorschau_pruefen(p, p.element(dialog, "filler", "Vorhandenes Bild"), vorhanden, vorhanden_groesse,
                         "des vorhandenen Bildes")
        vorschau_pruefen(p, p.element(dialog, "filler", "Neues Bild"), rechteck, groesse, "des neuen Bildes")
        return dialog, groesse

    erstes = auswaehlen(p, (100, 100), (500, 400))
    erste_groesse = speichern(erstes, "urlaub bild")
    gespeichert_melden(p, "Der Ausschnitt", "urlaub_bild.jpg")

    # "Ersetzen": the file is rewritten with the new selection
    zweites = auswaehlen(p, (300, 200), (1000, 800))
    dialog, zweite_groesse = konflikt(zweites, "URLAUB BILD", erstes, erste_groesse)
    pruefe(zweite_groesse != erste_groesse, "Testaufbau: beide Ausschnitte gleich groß")
    p.knopf_druecken("Ersetzen", dialog)
    gespeichert_melden(p, "Der Ausschnitt", "urlaub_bild.jpg")
    gespeicherte_datei_pruefen(ziel, zweite_groesse, zweites)
    with open(ziel, "rb") as datei:
        ersetzt = datei.read()

    # "Anderen Namen verwenden": a new file, the taken one untouched
    drittes = auswaehlen(p, (400, 300), (700, 500))
    dialog, dritte_groesse = konflikt(drittes, "urlaub_bild", zweites, zweite_groesse)
    p.feld_tippen("Neuer Name", "Zweites Bild", dialog)
    warten_bis(lambda: p.knopf_aktiviert("Anderen Namen verwenden", dialog), "\"Anderen Namen verwenden\" aktiviert")
    p.knopf_druecken("Anderen Namen verwenden", dialog)
    gespeichert_melden(p, "Der Ausschnitt", "zweites_bild.jpg")
    gespeicherte_datei_pruefen(os.path.join(p.ordner, "zweites_bild.jpg"), dritte_groesse, drittes)
    with open(ziel, "rb") as datei:
        pruefe(datei.read() == ersetzt, "urlaub_bild.jpg wurde überschrieben, obwohl ein anderer Name gewählt war")

    # a blank typed into the fresh dialog lands in the name field, not on "Ersetzen"
    dialog, _ = konflikt(drittes, "urlaub_bild", zweites, zweite_groesse)
    p.sitzung.xdotool("windowfocus", "--sync", p.x_fenster("^Bildname bereits vorhanden"))
    warten_bis(lambda: p.feld_fokussiert("Neuer Name", dialog), "\"Neuer Name\" fokussiert")
    p.tasten("space")
    gleich_bis(lambda: p.feldtext("Neuer Name", dialog), " ", "Neuer Name nach der Leertaste")
    with open(ziel, "rb") as datei:
        pruefe(datei.read() == ersetzt, "urlaub_bild.jpg durch die Leertaste ersetzt")

    # "Abbrechen" writes nothing and says so
    p.knopf_druecken("Abbrechen", dialog)
    p.verschwunden(dialog)
    gleich_bis(p.statuszeile, "Es wurde nichts gespeichert", "Statuszeile nach \"Abbrechen\"")

    # closing the main window while the dialog is open only cancels the dialog
    dialog, _ = konflikt(drittes, "urlaub_bild", zweites, zweite_groesse)
    p.schliessen_anfordern()
    p.verschwunden(dialog)
    pruefe(p.prozess.poll() is None, "Das Schließfeld des Hauptfensters hat das Programm beendet")
    pruefe_gleich(p.statuszeile(), "Es wurde nichts gespeichert", "Statuszeile nach dem Schließfeld")
    pruefe_gleich(dateien(p), ["urlaub_bild.jpg", "zweites_bild.jpg"], "Dateien nach den Abbrüchen")
    with open(ziel, "rb") as datei:
        pruefe(datei.read() == ersetzt, "urlaub_bild.jpg nach einem Abbruch verändert")
    beenden_mit_strg_f4(p)


# ---- under a window manager: outer frames and message boxes ----

HAUPTFENSTER_MUSTER = "^Kadrino(: .*)?$"
SCHIRM = (0, 0, 1920, 1080)


def rahmen_abwarten(p, muster, erwartet, was):
    """Waits until the window manager's frame around the program's window whose title matches
    muster covers erwartet (x, y, width, height); returns the client's geometry inside it."""
    env = p.sitzung.env
    gleich_bis(lambda: xfenster.rahmen_geometrie(env, p.x_fenster(muster)), erwartet, f"Außenrahmen {was}")
    kennung = int(p.x_fenster(muster))
    pruefe(xfenster.rahmen(env, kennung) != kennung, f"{was}: der Fenstermanager hat keinen Rahmen gezogen")
    return xfenster.geometrie(env, kennung)


def hauptfenster_pruefen(p):
    """The main window's frame is the screen, and the controls fit the client area it leaves:
    the canvas at (20, 40) of the panel below the menu bar, W - 40 wide, its bottom 95 pixels
    above the panel's bottom edge, the button row 80 pixels above it, "Programm beenden" 10
    pixels from the right edge."""
    cx, cy, cb, ch = rahmen_abwarten(p, HAUPTFENSTER_MUSTER, SCHIRM, "des Hauptfensters")
    pruefe(cx > 0 or cy > 0, f"Hauptfenster ohne Titelleiste: Inhalt bei ({cx}, {cy})")

    def kanten():
        lx, ly, lb, lh = p.ausdehnung(p.leinwand())
        bx, by, bb, _ = p.ausdehnung(p.knopf("Programm beenden"))
        sx, sy, _, _ = p.ausdehnung(p.knopf("Komplettes Bild speichern ..."))
        return lx, lb, ly + lh, sx, sy, by, bx + bb

    unten, rechts = cy + ch, cx + cb
    gleich_bis(kanten, (cx + 20, cb - 40, unten - 95, cx + 10, unten - 80, unten - 80, rechts - 10),
               "Lage der Bedienelemente im Hauptfenster")
    _, ly, _, _ = p.ausdehnung(p.leinwand())
    pruefe(ly - 40 > cy, "keine Menüleiste über der Leinwand")


def szenario_fenstermanager_start(sitzung, _fotos):
    """Under openbox: the main window's outer frame, title bar included, is the screen and the
    controls are laid out for the client area left inside it; a message box stays above the
    other windows, also above another program's window opened after it."""
    p = starten(sitzung)
    hauptfenster_pruefen(p)

    p.fokussieren()
    p.tasten("F1")
    p.meldung()
    env = sitzung.env
    box = int(p.x_fenster("^Kadrino 0.2$"))
    warten_bis(lambda: "_NET_WM_STATE_ABOVE" in xfenster.fensterzustand(env, box),
               "Meldung im Zustand _NET_WM_STATE_ABOVE")
    anderes = sitzung.prozesse.starten(["xmessage", "-geometry", "900x600+400+200", "ein anderes Programm"],
                                       env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def gestapelt():
        ergebnis = subprocess.run(["xdotool", "search", "--onlyvisible", "--class", "Xmessage"], env=env,
                                  capture_output=True, text=True, timeout=30)
        fremde = [int(k) for k in ergebnis.stdout.split()]
        folge = xfenster.stapelfolge(env)
        return fremde and all(k in folge for k in fremde) and (folge, fremde)

    folge, fremde = warten_bis(gestapelt, "Fenster des anderen Programms erscheint")
    pruefe(all(folge.index(box) > folge.index(k) for k in fremde),
           f"das andere Programm verdeckt die Meldung (Stapelfolge {folge}, Meldung {box}, anderes {fremde})")
    sitzung.prozesse.beenden(anderes)
    p.meldung_bestaetigen("Quendrik fragen")
    beenden_mit_strg_f4(p)


def szenario_fenstermanager_speichern(sitzung, ordner):
    """Under openbox: both save dialogs have the outer size their pictures ask for and are centred
    over the main window's frame, their gadgets placed from the client area the frame leaves; a
    tall picture moves the name dialog's frame to the top edge of the screen."""
    foto = fotos.foto_schreiben(os.path.join(ordner, "urlaub.jpg"), FOTO_BREITE, FOTO_HOEHE)
    p = starten(sitzung, "höhe=1200")
    hauptfenster_pruefen(p)
    foto_laden(p, foto)
    anzeige_faktor, aw, ah = anzeige(*leinwand_masse(p))
    ganz = (0, 0, FOTO_BREITE, FOTO_HOEHE)

    def namensdialog_pruefen(dialog, muster, rahmen, was):
        cx, cy, cb, ch = rahmen_abwarten(p, muster, rahmen, was)

        def kanten():
            ox, oy, _, _ = p.ausdehnung(p.knopf("OK", dialog))
            ax, ay, ab, _ = p.ausdehnung(p.knopf("Abbrechen", dialog))
            _, fy, _, _ = p.ausdehnung(p.feld("Bildname:", dialog))
            return ox, oy, ay, ax + ab, fy

        unten = cy + ch
        gleich_bis(kanten, (cx + 10, unten - 35, unten - 35, cx + cb - 10, unten - 80), f"Lage der Gadgets {was}")
        _, vy, _, vh = p.ausdehnung(p.element(dialog, "filler", "Vorschau"))
        pruefe(vy + vh <= unten - 80, f"{was}: die Vorschau reicht in die Zeile des Namens")

    # the whole photo at 600 x 450: a frame of 640 x 625 centred over the main window's frame
    dialog, _ = namensdialog_oeffnen(p, "Komplettes Bild speichern ...", FRAGE_BILD, ganz, prozent(anzeige_faktor),
                                     grenzen=(600, 1200))
    namensdialog_pruefen(dialog, "^" + FRAGE_BILD[:-1], (640, 227, 640, 625), "des Namensdialogs")
    namen_bestaetigen(p, dialog, "foto")
    gespeichert_melden(p, "Das Bild", "foto.jpg")

    # the same name again: the collision dialog, 1240 x 670 for two pictures of 600 x 450
    dialog, _ = namensdialog_oeffnen(p, "Komplettes Bild speichern ...", FRAGE_BILD, ganz, prozent(anzeige_faktor),
                                     grenzen=(600, 1200))
    namen_bestaetigen(p, dialog, "foto")
    konflikt = p.fenster(KONFLIKT, "dialog")
    cx, cy, cb, ch = rahmen_abwarten(p, "^Bildname bereits vorhanden", (340, 205, 1240, 670), "des Konfliktdialogs")

    def konflikt_kanten():
        fx, fy, _, _ = p.ausdehnung(p.feld("Neuer Name", konflikt))
        ax, ay, ab, _ = p.ausdehnung(p.knopf("Abbrechen", konflikt))
        nx, ny, _, _ = p.ausdehnung(p.knopf("Anderen Namen verwenden", konflikt))
        return fx, fy, nx, ny, ay, ax + ab

    unten = cy + ch
    gleich_bis(konflikt_kanten, (cx + 10, unten - 45, cx + 220, unten - 45, unten - 45, cx + cb - 15),
               "Lage der Gadgets des Konfliktdialogs")
    p.knopf_druecken("Abbrechen", konflikt)
    p.verschwunden(konflikt)
    gleich_bis(p.statuszeile, "Es wurde nichts gespeichert", "Statuszeile nach \"Abbrechen\"")

    # a tall selection: the dialog is as high as the screen allows, its preview reduced, and its
    # outer frame moves to the top edge of the screen
    rechteck = auswaehlen(p, (100, 20), (400, ah - 10))
    abmessung = export_groesse(rechteck[2], rechteck[3], 600, 1200)
    pruefe(abmessung[1] + 175 > 1020, f"Testaufbau: {abmessung} ist nicht hoch genug")
    p.knopf_druecken("Auswahl speichern ...")
    dialog = p.fenster(FRAGE_AUSSCHNITT + "*", "dialog")
    # only the height is reduced: the first factor in the title is 1
    pruefe(dialog.name.startswith(FRAGE_AUSSCHNITT + " 1.00000000 0."), f"Titel des hohen Namensdialogs: {dialog.name!r}")
    breite = max(abmessung[0] + 40, 500)
    namensdialog_pruefen(dialog, "^" + FRAGE_AUSSCHNITT[:-1], ((1920 - breite) // 2, 0, breite, 1020),
                         "des hohen Namensdialogs")
    p.knopf_druecken("Abbrechen", dialog)
    p.verschwunden(dialog)
    pruefe_gleich(dateien(p), ["foto.jpg"], "geschriebene Dateien")
    beenden_mit_strg_f4(p)



# ---- memory and file-size limits: skipped with a reason where the machine can't set them ----

UEBERSPRUNGEN = 77  # SKIP_RETURN_CODE in e2e/CMakeLists.txt


def eigene_speichergruppe():
    """(directory, v2) of this process's memory cgroup: in the v1 memory hierarchy, else in the unified one."""
    with open("/proc/self/cgroup") as datei:
        gruppen = [zeile.rstrip("\n").split(":", 2) for zeile in datei if zeile.count(":") >= 2]
    with open("/proc/self/mountinfo") as datei:
        einhaengungen = [zeile.split() for zeile in datei]
    for v2 in (False, True):
        for kennung, steuerungen, pfad in gruppen:
            if (kennung == "0" and not steuerungen) != v2 or not (v2 or "memory" in steuerungen.split(",")):
                continue
            for felder in einhaengungen:
                art = felder[felder.index("-") + 1]
                if art != ("cgroup2" if v2 else "cgroup") or not (v2 or "memory" in felder[-1].split(",")):
                    continue
                wurzel, ort = felder[3].rstrip("/"), felder[4].replace("\\040", " ")
                if pfad == wurzel or pfad.startswith(wurzel + "/"):
                    return ort + pfad[len(wurzel):].rstrip("/"), v2
    raise Uebersprungen("kein Speicher-Controller von cgroup v1 oder v2 eingehängt")


@contextlib.contextmanager
def speichergruppe(grenze):
    """A child memory cgroup of this process's own, limited to grenze bytes; removed
    afterwards, also on failure, once its processes are gone (the caller ends them)."""
    if os.geteuid() != 0:
        raise Uebersprungen("nicht root: keine eigene Speicher-cgroup möglich")
    eltern, v2 = eigene_speichergruppe()
    gruppe = os.path.join(eltern, f"kadrino-e2e-{os.getpid()}")
    try:
        os.mkdir(gruppe)
    except OSError as fehler:
        raise Uebersprungen(f"cgroup {gruppe} lässt sich nicht anlegen: {fehler}") from None
    try:
        datei = os.path.join(gruppe, "memory.max" if v2 else "memory.limit_in_bytes")
        if not os.path.exists(datei):
            raise Uebersprungen(f"der Speicher-Controller ist in {eltern} nicht für Untergruppen freigegeben")
        with open(datei, "w") as ziel:
            ziel.write(str(grenze))
        yield gruppe
    finally:
        def leer():
            with open(os.path.join(gruppe, "cgroup.procs")) as procs:
                return not procs.read().strip()

        warten_bis(leer, f"keine Prozesse mehr in {gruppe}")
        warten_bis(lambda: os.rmdir(gruppe) is None, f"{gruppe} entfernt")


def szenario_speichergrenze(sitzung, ordner):
    """Inside a memory cgroup of 300 MB, a file of a few hundred bytes whose header claims
    65500 x 65500 pixels is refused with a message instead of getting the program killed;
    a normal photo still loads afterwards."""
    riese = fotos.riesen_kopf_schreiben(os.path.join(ordner, "riesig.jpg"))
    pruefe(os.path.getsize(riese) < 2000, f"Testaufbau: riesig.jpg hat {os.path.getsize(riese)} Bytes")
    foto = fotos.foto_schreiben(os.path.join(ordner, "urlaub.jpg"), FOTO_BREITE, FOTO_HOEHE)
    with speichergruppe(300 * 1024 * 1024) as gruppe:
        p = sitzung.programm_starten(vorsatz=["sh", "-c", 'echo $$ > "$0/cgroup.procs" && exec "$@"', gruppe])
        try:
            p.hauptfenster()
            with open(f"/proc/{p.prozess.pid}/cgroup") as datei:
                pruefe(os.path.basename(gruppe) in datei.read(), "Kadrino läuft nicht in der Speicher-cgroup")
            p.ablegen(riese)
            p.meldung_bestaetigen("Das Bild riesig.jpg ist zu groß")
            p.laeuft_noch()
            pruefe_gleich(p.titel(), "Kadrino", "Fenstertitel nach dem zu großen Bild")
            foto_laden(p, foto)
            beenden_mit_strg_f4(p)
        finally:
            sitzung.prozesse.beenden(p.prozess)


def szenario_dateigrenze(sitzung, ordner):
    """A file-size limit reached while saving, as on a full disk: the serious message and
    the status of a failed save, the program lives on, nothing is left behind, and an
    existing file of that name keeps its bytes."""
    if shutil.which("prlimit") is None:
        raise Uebersprungen("prlimit (util-linux) fehlt")
    grenze = 4096
    foto = fotos.foto_schreiben(os.path.join(ordner, "urlaub.jpg"), FOTO_BREITE, FOTO_HOEHE)
    p = sitzung.programm_starten(vorsatz=["prlimit", f"--fsize={grenze}", "--"])
    p.hauptfenster()
    with open(f"/proc/{p.prozess.pid}/limits") as datei:
        pruefe(any(z.startswith("Max file size") and f" {grenze} " in z for z in datei),
               "Kadrino läuft nicht unter der Dateigrößen-Grenze")
    voll = fotos.foto_schreiben(os.path.join(p.ordner, "voll.jpg"), 64, 48)
    with open(voll, "rb") as datei:
        alt = datei.read()
    vorher = sorted(os.listdir(p.ordner))
    foto_laden(p, foto)
    anzeige_faktor = anzeige(*leinwand_masse(p))[0]
    ganz = (0, 0, FOTO_BREITE, FOTO_HOEHE)

    for name, vorhanden in (("neu", False), ("voll", True)):
        dialog, _ = namensdialog_oeffnen(p, "Komplettes Bild speichern ...", FRAGE_BILD, ganz,
                                         prozent(anzeige_faktor))
        namen_bestaetigen(p, dialog, name)
        if vorhanden:
            p.knopf_druecken("Ersetzen", p.fenster(KONFLIKT, "dialog"))
        p.meldung_bestaetigen("Das Bild konnte nicht gespeichert werden")
        gleich_bis(p.statuszeile, f"Das Bild konnte  nicht als {name}.jpg gespeichert werden",
                   f"Statuszeile nach dem Schreiben von {name}.jpg über die Grenze")
        p.laeuft_noch()
        pruefe_gleich(sorted(os.listdir(p.ordner)), vorher, f"Dateien nach dem Versuch mit {name}.jpg")
        with open(voll, "rb") as datei:
            pruefe(datei.read() == alt, "voll.jpg wurde verändert")
    warten_bis(lambda: p.aktiviert(p.hauptfenster()), "Hauptfenster wieder bedienbar")
    beenden_mit_strg_f4(p)


def schirm_in_ruhe(sitzung):
    """The whole screen once painting has ended: two looks a moment apart agree."""
    bilder = [b""]

    def ruhig():
        bilder.append(bildschirm_ausschnitt(sitzung, 0, 0, 1920, 1080))
        return bilder[-1] == bilder[-2]

    warten_bis(ruhig, "Bildschirm in Ruhe", intervall=0.2)
    return bilder[-1]


def abweichung(a, b, breite=1920):
    """The bounding box (x0, y0, x1, y1) of the pixels where two RGB screens differ, or None."""
    punkte = [i // 3 for i in range(0, min(len(a), len(b)), 3) if a[i:i + 3] != b[i:i + 3]]
    if not punkte:
        return None
    xs, ys = [i % breite for i in punkte], [i // breite for i in punkte]
    return min(xs), min(ys), max(xs), max(ys)


def aufforderung_abwarten(sitzung, p):
    """Waits until the empty canvas shows its prompt: black text on white from (50, 50)."""
    lx, ly, _, _ = p.ausdehnung(p.leinwand())

    def dunkle_pixel():
        streifen = bildschirm_ausschnitt(sitzung, lx, ly + 50, 1000, 40)
        return sum(1 for i in range(0, len(streifen), 3) if max(streifen[i:i + 3]) < 80)

    warten_bis(lambda: dunkle_pixel() > 500, "Aufforderung auf der leeren Leinwand")


def szenario_qt_optionen(sitzung, _fotos):
    """Qt's own options change nothing; the program's own options still count."""
    eigene = ("breite=800", "proportion=16:9")
    p = starten(sitzung, *eigene)
    gleich_bis(lambda: p.feldtext("Max-Breite:"), "800", "Max-Breite ohne Qt-Optionen")
    aufforderung_abwarten(sitzung, p)
    vorher = schirm_in_ruhe(sitzung)
    beenden_mit_strg_f4(p)

    p = starten(sitzung, "-reverse", "-style=windows", "-qwindowgeometry", "640x480+100+100", *eigene)
    pruefe_gleich(p.ausdehnung(p.hauptfenster()), (0, 0, 1920, 1080), "Hauptfenster trotz -qwindowgeometry")
    pruefe_gleich((p.feldtext("Max-Breite:"), p.element(p.hauptfenster(), "combo box").name), ("800", "16:9"),
                  "die eigenen Optionen neben denen von Qt")
    menues = [p.ausdehnung(p.element(p.hauptfenster(), "menu item", m))[0] for m in ("Datei", "Hilfe")]
    pruefe(menues[0] < menues[1], f"Menüleiste von rechts nach links (-reverse): x {menues}")
    nachher = [b""]

    def wie_vorher():
        nachher[0] = schirm_in_ruhe(sitzung)
        return nachher[0] == vorher

    try:
        warten_bis(wie_vorher, "Bildschirm wie ohne Qt-Optionen")
    except Fehlschlag:
        raise Fehlschlag(f"Bildschirm anders als ohne Qt-Optionen, im Bereich {abweichung(vorher, nachher[0])}") \
            from None
    beenden_mit_strg_f4(p)


def szenario_kennung(sitzung, _fotos):
    """The window's class is the application id that names the desktop entry, so a dock finds its icon."""
    daten = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
    eintraege = sorted(n for n in os.listdir(daten) if n.endswith(".desktop"))
    pruefe_gleich(len(eintraege), 1, f"Desktop-Einträge in data/: {eintraege}")
    kennung = eintraege[0][:-len(".desktop")]
    with open(os.path.join(daten, eintraege[0]), encoding="utf-8") as datei:
        felder = dict(z.rstrip("\n").split("=", 1) for z in datei if "=" in z)
    pruefe_gleich((felder.get("StartupWMClass"), felder.get("Icon")), (kennung, kennung),
                  "StartupWMClass und Icon des Desktop-Eintrags")

    p = starten(sitzung)
    pruefe_gleich(xfenster.fensterklasse(sitzung.env, p.x_fenster()), ["kadrino", kennung],
                  "WM_CLASS des Hauptfensters (Instanz, Klasse)")
    beenden_mit_strg_f4(p)


SZENARIEN = {
    "start": szenario_start,
    "beenden": szenario_beenden,
    "oeffnen": szenario_oeffnen,
    "ablegen": szenario_ablegen,
    "einlese_spur": szenario_einlese_spur,
    "auswahl": szenario_auswahl,
    "speichern": szenario_speichern,
    "namenskonflikt": szenario_namenskonflikt,
    "speichergrenze": szenario_speichergrenze,
    "dateigrenze": szenario_dateigrenze,
    "exportgrenze": lambda sitzung, ordner: exportgrenze_e2e.szenario(sys.modules[__name__], sitzung, ordner),
    "fenstermanager_start": szenario_fenstermanager_start,
    "fenstermanager_speichern": szenario_fenstermanager_speichern,
    "qt_optionen": szenario_qt_optionen,
    "kennung": szenario_kennung,
    **szenarien_fenster.SZENARIEN,
    **szenarien_hidpi.SZENARIEN,
}


# one scenario per desktop (szenarien_desktops.py), built on the helpers above
import szenarien_desktops  # noqa: E402

SZENARIEN.update(szenarien_desktops.szenarien(sys.modules[__name__]))
# readable readouts and the tool row on small screens (szenarien_lesbarkeit.py)
import szenarien_lesbarkeit  # noqa: E402

SZENARIEN.update(szenarien_lesbarkeit.szenarien(sys.modules[__name__]))
# moved by the user, two monitors, a device pixel ratio (szenarien_lage.py)
import szenarien_lage  # noqa: E402

SZENARIEN.update(szenarien_lage.szenarien())


def ausfuehren(programm, name):
    beginn = time.monotonic()
    szenario = SZENARIEN[name]
    schirm = {k: getattr(szenario, k) for k in ("schirm", "monitore") if hasattr(szenario, k)}
    with Sitzung(programm, fenstermanager=name.startswith(MIT_FENSTERMANAGER),
                 umgebung=getattr(szenario, "umgebung", None), **schirm) as sitzung:
        try:
            SZENARIEN[name](sitzung, sitzung.verzeichnis("fotos"))
        except Uebersprungen:
            raise
        except BaseException:
            bild = os.path.abspath(f"e2e-{name}-fehler.png")
            sitzung.desktop.bildschirmfoto(bild)
            print(f"Bildschirm beim Fehler: {bild}", file=sys.stderr)
            for lauf, ausgabe in sitzung.ausgaben():
                if ausgabe.strip():
                    print(f"--- Ausgabe von Kadrino ({lauf}) ---\n{ausgabe}", file=sys.stderr)
            raise
    print(f"{name}: bestanden ({time.monotonic() - beginn:.1f} s)")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--programm", required=True, help="Pfad des Programms kadrino")
    parser.add_argument("szenarien", nargs="*", help="aus: " + ", ".join(SZENARIEN) + " (Standard: alle)")
    argumente = parser.parse_args()
    # a killed run still ends the processes it started (the desktops' cleanup runs on exit)
    signal.signal(signal.SIGTERM, lambda nummer, _: sys.exit(128 + nummer))
    for name in argumente.szenarien:
        if name not in SZENARIEN:
            parser.error(f"unbekanntes Szenario {name!r}")
    namen = argumente.szenarien or list(SZENARIEN)
    if len(namen) == 1:
        try:
            ausfuehren(argumente.programm, namen[0])
        except Uebersprungen as grund:
            print(f"{namen[0]}: übersprungen: {grund}")
            return UEBERSPRUNGEN
        except Exception:
            traceback.print_exc()
            print(f"{namen[0]}: FEHLGESCHLAGEN", file=sys.stderr)
            return 1
        return 0
    # pyatspi binds to the buses of the first desktop it sees: one process per scenario
    fehlgeschlagen = [name for name in namen
                      if subprocess.run([sys.executable, os.path.abspath(__file__),
                                         "--programm", argumente.programm, name]).returncode
                      not in (0, UEBERSPRUNGEN)]
    if fehlgeschlagen:
        print("fehlgeschlagen: " + ", ".join(fehlgeschlagen), file=sys.stderr)
    return 1 if fehlgeschlagen else 0


if __name__ == "__main__":
    sys.exit(main())
