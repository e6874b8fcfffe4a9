"""What Kadrino itself reports about placing its windows: with REGELN in QT_LOGGING_RULES it prints
one line per report of the window system and per placement it makes, each starting with the logging
category (Qt's default message pattern). Those lines are not the program's faults and not the Wayland
protocol log beside them in its output, so they are split off; a desktop scenario keeps them in
<KADRINO_E2E_AUFNAHMEN>/<desktop>.txt when that names a directory."""

import glob
import os

KATEGORIE = "kadrino.platzierung"
REGELN = KATEGORIE + ".debug=true"
PRAEFIX = KATEGORIE + ": "


def trennen(ausgabe):
    """(the placement lines without their prefix, everything else), both as text."""
    eigene, rest = [], []
    for zeile in ausgabe.splitlines(keepends=True):
        if zeile.startswith(PRAEFIX):
            eigene.append(zeile[len(PRAEFIX):])
        else:
            rest.append(zeile)
    return "".join(eigene), "".join(rest)


def aufnehmen(wurzel, desktop):
    """Copies the placement lines of every run under the session directory wurzel into
    <KADRINO_E2E_AUFNAHMEN>/<desktop>.txt; nothing when that variable is unset."""
    ziel = os.environ.get("KADRINO_E2E_AUFNAHMEN")
    if not ziel:
        return
    zeilen = []
    # lauf1, lauf2, ... in the order they ran
    for pfad in sorted(glob.glob(os.path.join(wurzel, "lauf*", "ausgabe.txt")),
                       key=lambda p: int(os.path.basename(os.path.dirname(p))[4:])):
        with open(pfad, "rb") as datei:
            zeilen.append(trennen(datei.read().decode("utf-8", "replace"))[0])
    os.makedirs(ziel, exist_ok=True)
    with open(os.path.join(ziel, desktop + ".txt"), "w", encoding="utf-8") as datei:
        datei.write("".join(zeilen))
