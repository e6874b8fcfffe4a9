"""Scenario exportgrenze: a save whose picture would not fit the memory the program may use.

Kept apart from kadrino_e2e.py, whose helpers it takes as the module k."""

import os
import subprocess


def foto_schreiben(pfad, breite, hoehe):
    """A smooth JPEG photo, its rows piped into cjpeg, so no raw picture lands on the disk."""
    with open(pfad, "wb") as ziel:
        cjpeg = subprocess.Popen(["cjpeg", "-quality", "90"], stdin=subprocess.PIPE, stdout=ziel)
        cjpeg.stdin.write(f"P6\n{breite} {hoehe}\n255\n".encode())
        zeile = bytearray(breite * 3)
        zeile[0::3] = bytes(x * 255 // (breite - 1) for x in range(breite))
        zeile[2::3] = bytes(100 + (x // 300) % 2 * 80 for x in range(breite))
        for y in range(hoehe):
            zeile[1::3] = bytes([y * 255 // (hoehe - 1)]) * breite
            cjpeg.stdin.write(zeile)
        cjpeg.stdin.close()
        if cjpeg.wait() != 0:
            raise RuntimeError(f"cjpeg für {pfad} gescheitert")
    return pfad


def gruppen_datei(gruppe, v1, v2):
    return os.path.join(gruppe, v2 if os.path.exists(os.path.join(gruppe, v2)) else v1)


def ruhige_belegung(k, gruppe):
    """The group's use once the program's start-up has settled: on a busy machine the window is up before
    the program has taken all it takes at start (fonts, the accessibility bridge), and a limit set from an
    earlier reading leaves the photo less room than it should."""
    datei = gruppen_datei(gruppe, "memory.usage_in_bytes", "memory.current")
    gelesen = []

    def ruhig():
        with open(datei) as d:
            gelesen.append(int(d.read()))
        return len(gelesen) >= 5 and max(gelesen[-5:]) - min(gelesen[-5:]) < 1024 ** 2

    k.warten_bis(ruhig, "gleichbleibender Speicher der cgroup", frist=30, intervall=0.1)
    return max(gelesen[-5:])


def szenario(k, sitzung, ordner):
    """In a memory cgroup that holds a 7000 x 4800 photo (96 MiB) with room to spare, but not a second copy
    of it: saving the whole photo fitted into 6999 x 6999 gets "Das Bild ist zu groß" in the message box
    and the status line instead of the kernel killing the program; photo and selection stay, and a normal
    save of the selection then writes its file."""
    breite, hoehe = 7000, 4800
    foto = foto_schreiben(os.path.join(ordner, "gross.jpg"), breite, hoehe)
    # the group's limit follows the program's own use once its window is up: that use differs between the
    # normal and the sanitizer build, while the photo's room must not
    with k.speichergruppe(2 * 1024 ** 3) as gruppe:
        vorsatz = ["sh", "-c", 'echo $$ > "$0/cgroup.procs" && exec "$@"', gruppe]
        if "ASAN_OPTIONS" in sitzung.env:
            # the sanitizer holds freed memory back in its quarantine (up to 256 MiB), and the group counts it:
            # the band decode's freed buffers alone took the room this scenario leaves for the small save
            vorsatz += ["env", "ASAN_OPTIONS=" + sitzung.env["ASAN_OPTIONS"] + ":quarantine_size_mb=0"]
        p = sitzung.programm_starten(vorsatz=vorsatz)
        try:
            p.hauptfenster()
            with open(f"/proc/{p.prozess.pid}/cgroup") as datei:
                k.pruefe(os.path.basename(gruppe) in datei.read(), "Kadrino läuft nicht in der Speicher-cgroup")
            belegt = ruhige_belegung(k, gruppe)
            foto_bytes = breite * hoehe * 3
            # the photo and its display copy fit, with room for what the sanitizer build adds to them (about
            # 0.5 of the photo); a second picture of the photo's size does not
            with open(gruppen_datei(gruppe, "memory.limit_in_bytes", "memory.max"), "w") as datei:
                datei.write(str(belegt + foto_bytes * 19 // 10))

            k.oeffnen(p, foto)
            k.gleich_bis(p.titel, "Kadrino: " + foto, "Fenstertitel nach dem Öffnen des großen Fotos", frist=60)
            cw, ch = k.leinwand_masse(p)
            _, aw, ah = k.anzeige(cw, ch, breite, hoehe)
            rechteck = k.auswaehlen(p, (aw // 4, ah // 4), (aw // 2, ah // 2), foto=(breite, hoehe))
            ablesungen = p.ablesungen()

            for feld in ("Max-Breite:", "Max-Höhe:"):
                p.feld_tippen(feld, "6999")
                k.gleich_bis(lambda: p.feldtext(feld), "6999", f"getippte {feld}")
            p.knopf_druecken("Komplettes Bild speichern ...")
            p.meldung_bestaetigen("Das Bild ist zu groß")
            k.gleich_bis(p.statuszeile, "Das Bild ist zu groß", "Statuszeile nach dem zu großen Bild")
            p.laeuft_noch()
            k.pruefe_gleich(p.titel(), "Kadrino: " + foto, "Fenstertitel nach dem zu großen Bild")
            k.pruefe_gleich(p.ablesungen(), ablesungen, "Ablesungen nach dem zu großen Bild")
            k.pruefe_gleich(k.dateien(p), [], "Dateien nach dem zu großen Bild")

            for feld in ("Max-Breite:", "Max-Höhe:"):
                p.feld_tippen(feld, "600")
                k.gleich_bis(lambda: p.feldtext(feld), "600", f"getippte {feld}")
            k.warten_bis(lambda: p.knopf_aktiviert("Auswahl speichern ..."), "\"Auswahl speichern ...\" aktiviert")
            p.knopf_druecken("Auswahl speichern ...")
            dialog = p.fenster(k.FRAGE_AUSSCHNITT, "dialog")
            k.namen_bestaetigen(p, dialog, "klein")
            k.gespeichert_melden(p, "Der Ausschnitt", "klein.jpg")
            _, b, h, _ = k.fotos.jpeg_kopf(os.path.join(p.ordner, "klein.jpg"))
            k.pruefe_gleich((b, h), k.export_groesse(*rechteck[2:]), "Größe von klein.jpg")
            k.beenden_mit_strg_f4(p)
        finally:
            sitzung.prozesse.beenden(p.prozess)
