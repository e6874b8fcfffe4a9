"""Readable readouts and a tool row that small screens don't cut.

lesbarkeit_hell and lesbarkeit_dunkel load a photo and measure, on a screenshot of the real window on a
1920 x 1080 screen (the row as designed, its readouts 45 wide), the contrast of each readout's text
against its field: in Qt's default style, and with GTK's dark Adwaita
through Qt's GTK platform theme (QT_QPA_PLATFORMTHEME=gtk3, GTK_THEME=Adwaita:dark), which gives the
dark palette on these machines. lesbarkeit_<W>x<H> start the program on a screen of that size, read every
control of the tool row, the status line, the canvas and the buttons over AT-SPI and check that each lies
inside the window and on the screen, none over another; a photo with a long name is dropped, and the
status line's message and the readouts' numbers must show whole. 1280 x 720 runs in the dark GTK theme,
whose font is a point larger. Each prints its measurements as table
rows.
"""

import itertools
import math
import os
from collections import Counter

import fotos
from sitzung import gleich_bis, pruefe, warten_bis

_e2e = None  # kadrino_e2e, which hands itself over in szenarien()

ABLESUNGEN = ("x:", "y:", "Breite:", "Höhe:")
FOTO_BREITE, FOTO_HOEHE = 4000, 3000
# a long name as a camera or a user gives it, 60 characters
LANGER_NAME = "Sommerurlaub_2024_an_der_Ostsee_Sonnenuntergang_am_Strand.jpg"
ROLLEN = ("label", "text", "push button", "combo box", "check box", "filler")
DUNKEL = {"QT_QPA_PLATFORMTHEME": "gtk3", "GTK_THEME": "Adwaita:dark"}


# ---- colours ----

def leuchtdichte(rgb):
    def kanal(wert):
        c = wert / 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4

    r, g, b = map(kanal, rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def kontrast(a, b):
    la, lb = leuchtdichte(a), leuchtdichte(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)


def pixel(sitzung, rechteck):
    x, y, b, h = rechteck
    daten = _e2e.bildschirm_ausschnitt(sitzung, x, y, b, h)
    return [tuple(daten[i:i + 3]) for i in range(0, len(daten), 3)]


def text_kontrast(sitzung, rechteck):
    """(background, text colour, contrast) inside a field's frame: the commonest colour is the
    background, the pixel that differs most from it the core of the text."""
    x, y, b, h = rechteck
    farben = pixel(sitzung, (x + 3, y + 3, b - 6, h - 6))
    grund = Counter(farben).most_common(1)[0][0]
    text = max(farben, key=lambda f: kontrast(f, grund))
    return grund, text, kontrast(text, grund)


# ---- the window over AT-SPI ----

def elemente(p):
    """[(role, name, screen rectangle)] of the main window's controls."""
    fenster = p.hauptfenster()
    liste = []
    for k in p.alle(fenster, lambda k: k.getRoleName() in ROLLEN, ("menu bar", "combo box")):
        if k.getRoleName() == "filler" and not k.name:
            continue  # the panel: a container, not a control
        name = k.description if k.description == "Statuszeile" else k.name
        liste.append((k.getRoleName(), name, p.ausdehnung(k)))
    return liste


def innen(r, aussen):
    return r[0] >= aussen[0] and r[1] >= aussen[1] and r[0] + r[2] <= aussen[0] + aussen[2] \
        and r[1] + r[3] <= aussen[1] + aussen[3]


def ueberlappen(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def zeichen_sichtbar(p, feld):
    """Whether every character of a line edit lies inside the field, as Qt reports it over AT-SPI."""
    text = feld.queryText()
    fx, fy, fb, fh = p.ausdehnung(feld)
    for i in (0, text.characterCount - 1):
        x, y, b, h = text.getCharacterExtents(i, p.pa.DESKTOP_COORDS)
        if x < fx or x + b > fx + fb:
            return False
    return True


def tinte_rechts(sitzung, rechteck, grund):
    """The rightmost column of a label's rectangle that holds a pixel of text (not the background)."""
    x, y, b, h = rechteck
    farben = pixel(sitzung, rechteck)
    spalten = [s for s in range(b) if any(kontrast(farben[z * b + s], grund) > 1.5 for z in range(h))]
    return spalten[-1] if spalten else -1


# ---- scenarios ----

def foto_ablegen(p, ordner, name):
    pfad = fotos.foto_schreiben(os.path.join(ordner, name), FOTO_BREITE, FOTO_HOEHE)
    p.ablegen(pfad)
    gleich_bis(p.ablesungen, ("0", "0", "4000.00000", "3000.00000", "1.33333337"), "Ablesungen nach dem Ablegen",
               frist=20)
    return pfad


def szenario_kontrast(sitzung, ordner, was, variablen=None):
    p = _e2e.starten(sitzung, variablen=variablen)
    foto_ablegen(p, ordner, "foto.jpg")
    for name in ABLESUNGEN:
        feld = p.feld(name)
        pruefe(not p.aktiviert(feld), f"{was}: Ablesung {name} ist bearbeitbar")
        rechteck = p.ausdehnung(feld)
        # the window is drawn a moment after the texts change
        warten_bis(lambda: text_kontrast(sitzung, rechteck)[2] > 1.2, f"{was}: Text in {name}")
        grund, text, wert = text_kontrast(sitzung, rechteck)
        print(f"| {was} | {name} | Grund {grund} | Text {text} | Kontrast {wert:.1f} : 1 |", flush=True)
        pruefe(wert >= 4.5, f"{was}: Ablesung {name}: Kontrast {wert:.2f} : 1 ({text} auf {grund})")
    if variablen == DUNKEL:
        grund = text_kontrast(sitzung, p.ausdehnung(p.feld("Breite:")))[0]
        pruefe(leuchtdichte(grund) < 0.1, f"{was}: das dunkle Thema wirkt nicht (Feld {grund})")
    _e2e.beenden_mit_strg_f4(p)


def szenario_schirm(sitzung, ordner, variablen=None):
    schirm = (0, 0, *sitzung.desktop.schirm)
    was = f"{schirm[2]} x {schirm[3]}" + (" GTK dunkel" if variablen else "")
    p = _e2e.starten(sitzung, variablen=variablen)
    # without a window manager the window's client area is the screen
    fenster = warten_bis(lambda: (lambda f: f if f[2:] == schirm[2:] else None)(p.ausdehnung(p.hauptfenster())),
                         f"{was}: Hauptfenster füllt den Schirm")
    pfad = foto_ablegen(p, ordner, LANGER_NAME)
    meldung = f"Bild {os.path.basename(pfad)} wird bearbeitet"
    gleich_bis(p.statuszeile, meldung, f"{was}: Statuszeile")

    liste = elemente(p)
    namen = {(r, n) for r, n, _ in liste}
    for erwartet in [("label", "Statuszeile"), ("check box", "Querformat"), ("combo box", "Frei"),
                     ("text", "Verhältnis"), ("push button", "Programm beenden"), ("filler", "Leinwand")]:
        pruefe(erwartet in namen, f"{was}: {erwartet} fehlt über AT-SPI")
    for rolle, name, r in liste:
        pruefe(innen(r, fenster) and innen(r, schirm), f"{was}: {rolle} {name!r} bei {r} nicht ganz im Fenster {fenster}")
    for (ra, na, a), (rb, nb, b) in itertools.combinations(liste, 2):
        pruefe(not ueberlappen(a, b), f"{was}: {ra} {na!r} {a} liegt über {rb} {nb!r} {b}")

    for name in ABLESUNGEN:
        pruefe(zeichen_sichtbar(p, p.feld(name)), f"{was}: Ablesung {name} zeigt nicht die ganze Zahl")
    status = next(r for rolle, name, r in liste if name == "Statuszeile")
    # the message's last pixel of text well inside the label: a cut text would run to its edge
    grund = Counter(pixel(sitzung, (status[0], status[1], 4, status[3]))).most_common(1)[0][0]
    rechts = warten_bis(lambda: (lambda s: s if s > 0 else None)(tinte_rechts(sitzung, status, grund)),
                        f"{was}: Text der Statuszeile gezeichnet")
    querformat = next(r for rolle, name, r in liste if name == "Querformat")
    print(f"| {was} | Fenster {fenster[2]} x {fenster[3]} | \"Querformat\" bei {querformat[:2]} | Statuszeile "
          f"{status[2]} breit bei {status[:2]}, Text bis {rechts} |", flush=True)
    pruefe(rechts < status[2] - 20, f"{was}: die Statuszeile schneidet {meldung!r} ab (Text bis {rechts} von "
                                    f"{status[2]})")
    _e2e.beenden_mit_strg_f4(p)


def szenarien(e2e):
    """lesbarkeit_hell, lesbarkeit_dunkel and one scenario per small screen."""
    global _e2e
    _e2e = e2e
    tabelle = {
        "lesbarkeit_hell": lambda sitzung, ordner: szenario_kontrast(sitzung, ordner, "Standardstil"),
        "lesbarkeit_dunkel": lambda sitzung, ordner: szenario_kontrast(sitzung, ordner, "GTK dunkel", DUNKEL),
    }
    # GTK's theme brings its font, "Sans 10", a point larger than Qt's default
    for breite, hoehe, variablen in ((1366, 768, None), (1280, 720, DUNKEL), (1024, 768, None)):
        def szenario(sitzung, ordner, variablen=variablen):
            return szenario_schirm(sitzung, ordner, variablen)

        szenario.schirm = (breite, hoehe)
        tabelle[f"lesbarkeit_{breite}x{hoehe}" + ("_dunkel" if variablen else "")] = szenario
    return tabelle
