"""Test photos made on the spot, and what the tests read back from saved JPEG files."""

import os
import struct
import subprocess

from sitzung import Fehlschlag, pruefe


def rot(x, breite):
    """Red encodes the column, so a saved picture tells which columns it came from."""
    return x * 255 // (breite - 1)


def gruen(y, hoehe):
    """Green encodes the row."""
    return y * 255 // (hoehe - 1)


def foto_schreiben(pfad, breite, hoehe, grau=False, metadaten=False):
    """Writes a JPEG photo: red rises to the right, green downward, blue in 500-pixel blocks.

    With metadaten, a comment (COM) and an EXIF block (APP1) go right after the
    start marker, as cameras write them."""
    ppm = pfad + (".pgm" if grau else ".ppm")
    roete = bytes(rot(x, breite) for x in range(breite))
    blau_gerade = bytes(60 + 120 * ((x // 500) % 2) for x in range(breite))
    blau_ungerade = bytes(180 - 120 * ((x // 500) % 2) for x in range(breite))
    with open(ppm, "wb") as datei:
        datei.write(f"{'P5' if grau else 'P6'}\n{breite} {hoehe}\n255\n".encode())
        zeile = bytearray(breite * 3)
        zeile[0::3] = roete
        for y in range(hoehe):
            g = gruen(y, hoehe)
            if grau:
                datei.write(bytes([g]) * breite)
                continue
            zeile[1::3] = bytes([g]) * breite
            zeile[2::3] = blau_gerade if (y // 500) % 2 == 0 else blau_ungerade
            datei.write(zeile)
    with open(pfad, "wb") as ziel:
        subprocess.run(["cjpeg", "-quality", "92", ppm], stdout=ziel, check=True)
    os.remove(ppm)
    if metadaten:
        with open(pfad, "rb") as datei:
            daten = datei.read()
        kommentar = b"Aufgenommen im Urlaub"
        com = b"\xff\xfe" + struct.pack(">H", len(kommentar) + 2) + kommentar
        # a minimal EXIF block: TIFF header, one IFD with the orientation tag set to 6
        tiff = b"MM\x00\x2a\x00\x00\x00\x08" + struct.pack(">HHHIHH", 1, 0x0112, 3, 1, 6, 0) + b"\x00\x00\x00\x00"
        exif = b"Exif\x00\x00" + tiff
        app1 = b"\xff\xe1" + struct.pack(">H", len(exif) + 2) + exif
        with open(pfad, "wb") as datei:
            datei.write(daten[:2] + app1 + com + daten[2:])
        pruefe(set(marker_liste(pfad)) >= {0xFE, 0xE1}, "Testfoto ohne Metadaten")
    return pfad


def marker_liste(pfad):
    """The markers of a JPEG file up to the start of scan."""
    with open(pfad, "rb") as datei:
        daten = datei.read()
    if daten[:2] != b"\xff\xd8":
        raise Fehlschlag(f"{pfad} beginnt nicht mit SOI")
    marker = []
    pos = 2
    while pos + 4 <= len(daten):
        if daten[pos] != 0xFF:
            raise Fehlschlag(f"{pfad}: kein Marker an Stelle {pos}")
        art = daten[pos + 1]
        laenge = struct.unpack(">H", daten[pos + 2:pos + 4])[0]
        marker.append(art)
        if art == 0xDA:  # start of scan: the entropy-coded data follows
            break
        pos += 2 + laenge
    return marker


def jpeg_kopf(pfad):
    """(SOF marker, width, height, components) of a JPEG file."""
    with open(pfad, "rb") as datei:
        daten = datei.read()
    pos = 2
    while pos + 4 <= len(daten):
        art = daten[pos + 1]
        laenge = struct.unpack(">H", daten[pos + 2:pos + 4])[0]
        if 0xC0 <= art <= 0xCF and art not in (0xC4, 0xC8, 0xCC):
            _, hoehe, breite, komponenten = struct.unpack(">BHHB", daten[pos + 4:pos + 10])
            return art, breite, hoehe, komponenten
        pos += 2 + laenge
    raise Fehlschlag(f"{pfad}: kein SOF-Marker")


def dekodieren(pfad):
    """(width, height, RGB bytes) of a JPEG file, decoded with djpeg."""
    ergebnis = subprocess.run(["djpeg", "-pnm", pfad], capture_output=True, check=True)
    daten = ergebnis.stdout
    teile = daten.split(maxsplit=4)
    pruefe(teile[0] == b"P6", f"{pfad}: djpeg lieferte kein Farbbild")
    breite, hoehe = int(teile[1]), int(teile[2])
    pixel = daten[len(daten) - breite * hoehe * 3:]
    return breite, hoehe, pixel


def spalten_mittel(pixel, breite, hoehe, x, kanal):
    return sum(pixel[(y * breite + x) * 3 + kanal] for y in range(hoehe)) / hoehe


def zeilen_mittel(pixel, breite, y, kanal):
    return sum(pixel[(y * breite + x) * 3 + kanal] for x in range(breite)) / breite


def riesen_kopf_schreiben(pfad, breite=65500, hoehe=65500):
    """A JPEG of a few hundred bytes whose frame header claims breite x hoehe pixels:
    a tiny real picture with its size patched, so decoding it would need gigabytes."""
    foto_schreiben(pfad, 16, 16)
    with open(pfad, "rb") as datei:
        daten = bytearray(datei.read())
    pos = 2
    while pos + 9 <= len(daten):
        art = daten[pos + 1]
        if art == 0xC0:
            daten[pos + 5:pos + 9] = struct.pack(">HH", hoehe, breite)
            break
        pos += 2 + struct.unpack(">H", daten[pos + 2:pos + 4])[0]
    with open(pfad, "wb") as datei:
        datei.write(daten)
    pruefe(jpeg_kopf(pfad)[1:3] == (breite, hoehe), f"{pfad}: Größe nicht eingetragen")
    return pfad
