#!/usr/bin/env python3
"""The README's way to try Kadrino without a screen: scripts/run-kadrino starts its own X server, prints how
to reach it, and Ctrl+C leaves nothing behind.

Usage: ohne_bildschirm.py RUN_KADRINO PROGRAMM
"""

import os
import re
import signal
import subprocess
import sys
import tempfile
import time

FRIST = 60 * float(os.environ.get("KADRINO_E2E_ZEITFAKTOR", "1"))


def warten(bedingung, was):
    ende = time.monotonic() + FRIST
    while time.monotonic() < ende:
        wert = bedingung()
        if wert:
            return wert
        time.sleep(0.1)
    raise SystemExit(f"FEHLER: {was} nicht innerhalb von {FRIST:.0f} s")


def main():
    skript, programm = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as tmp:
        umgebung = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY")}
        umgebung["TMPDIR"] = tmp
        umgebung["HOME"] = tmp
        ausgabe_pfad = os.path.join(tmp, "ausgabe.txt")
        with open(ausgabe_pfad, "w") as ausgabe:
            # its own process group, as a terminal would have it, so that Ctrl+C reaches every process of it
            prozess = subprocess.Popen([skript, programm], stdout=ausgabe, stderr=subprocess.STDOUT,
                                       env=umgebung, start_new_session=True)
        try:
            def zugang():
                with open(ausgabe_pfad) as f:
                    m = re.search(r"export DISPLAY=(:\d+) XAUTHORITY=(\S+)", f.read())
                return m.groups() if m else None

            display, xauthority = warten(zugang, "die Zeile mit DISPLAY und XAUTHORITY")
            ordner = os.path.dirname(xauthority)
            assert ordner.startswith(tmp), ordner
            x = dict(umgebung, DISPLAY=display, XAUTHORITY=xauthority)
            warten(lambda: subprocess.run(["xdotool", "search", "--name", "^Kadrino"], env=x,
                                          capture_output=True).returncode == 0, "das Fenster")
            bild = os.path.join(tmp, "bild.png")
            subprocess.run(["import", "-window", "root", bild], env=x, check=True, capture_output=True)
            groesse = subprocess.run(["identify", "-format", "%wx%h", bild], check=True, capture_output=True,
                                     text=True).stdout
            assert groesse == "1920x1080", groesse
            # without the key the server refuses: the file is what the README tells the user to use
            ohne = dict(x, XAUTHORITY=os.path.join(tmp, "fehlt"))
            assert subprocess.run(["xdotool", "getdisplaygeometry"], env=ohne,
                                  capture_output=True).returncode != 0, "der Server nimmt Fremde an"

            os.killpg(prozess.pid, signal.SIGINT)
            prozess.wait(timeout=FRIST)
            warten(lambda: not os.path.exists(ordner), "das Aufräumen des Ordners")
            sockel = f"/tmp/.X11-unix/X{display[1:]}"
            warten(lambda: not os.path.exists(sockel), "das Ende des X-Servers")
        finally:
            if prozess.poll() is None:
                os.killpg(prozess.pid, signal.SIGKILL)
                prozess.wait()
    print("ok: ohne Bildschirm gestartet, erreicht und mit Strg+C aufgeräumt")


if __name__ == "__main__":
    main()
