"""A private desktop for one end-to-end run of Kadrino.

Xvfb, a D-Bus session with the accessibility bus, and the program itself, each
started here and ended here by its own process id (and the process group it
leads), also when a scenario fails. The program is read and operated over
AT-SPI (pyatspi) and driven with xdotool like a user would.
"""

import contextlib
import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# Everything is waited for with a deadline, never for a fixed time. The
# sanitizer build is several times slower, so the deadlines scale with it.
ZEITFAKTOR = float(os.environ.get("KADRINO_E2E_ZEITFAKTOR", "1"))
STANDARD_FRIST = 10.0


class Fehlschlag(AssertionError):
    pass


class Uebersprungen(Exception):
    """The scenario can't run here; CTest shows it as skipped, with this reason."""


def warten_bis(bedingung, beschreibung, frist=STANDARD_FRIST, intervall=0.02):
    """Polls bedingung() until it returns something truthy; returns that value.

    On timeout the last value (or exception) is put into the failure message,
    so a failing run says what it saw, not only what it expected."""
    ende = time.monotonic() + frist * ZEITFAKTOR
    zuletzt = None
    while True:
        try:
            wert = bedingung()
            if wert:
                return wert
            zuletzt = repr(wert)
        except Fehlschlag:
            raise
        except Exception as fehler:  # AT-SPI objects vanish while windows close
            zuletzt = f"{type(fehler).__name__}: {fehler}"
        if time.monotonic() > ende:
            raise Fehlschlag(f"Zeit abgelaufen beim Warten auf: {beschreibung} (zuletzt: {zuletzt})")
        time.sleep(intervall)


def gleich_bis(lesen, erwartet, beschreibung, frist=STANDARD_FRIST):
    """Waits until lesen() == erwartet; the failure names the last value read."""
    gesehen = []

    def pruefen():
        wert = lesen()
        gesehen[:] = [wert]
        return wert == erwartet

    try:
        warten_bis(pruefen, beschreibung, frist)
    except Fehlschlag as fehler:
        letzter = gesehen[0] if gesehen else "(nichts gelesen)"
        raise Fehlschlag(f"{beschreibung}: erwartet {erwartet!r}, gelesen {letzter!r}") from fehler


def pruefe(bedingung, text):
    if not bedingung:
        raise Fehlschlag(text)


def pruefe_gleich(gelesen, erwartet, was):
    if gelesen != erwartet:
        raise Fehlschlag(f"{was}: erwartet {erwartet!r}, gelesen {gelesen!r}")


class Prozesse:
    """Every process started here, ended in reverse order by its process group id."""

    def __init__(self):
        self.liste = []
        # orphans of the processes started here (the accessibility bus's own
        # dbus-daemon outlives its launcher) become children of this process, to be reaped
        with contextlib.suppress(OSError, AttributeError):
            ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER

    def starten(self, befehl, **kwargs):
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        prozess = subprocess.Popen(befehl, start_new_session=True, **kwargs)
        self.liste.append(prozess)
        return prozess

    def beenden(self, prozess, frist=5.0):
        if prozess.poll() is None:
            with contextlib.suppress(ProcessLookupError):
                os.killpg(prozess.pid, signal.SIGTERM)
            try:
                prozess.wait(frist)
            except subprocess.TimeoutExpired:
                with contextlib.suppress(ProcessLookupError):
                    os.killpg(prozess.pid, signal.SIGKILL)
                prozess.wait()
        else:
            # the leader is gone; children it spawned (the accessibility bus's
            # own dbus-daemon) may still be in its group
            with contextlib.suppress(ProcessLookupError):
                os.killpg(prozess.pid, signal.SIGKILL)

    def alle_beenden(self):
        while self.liste:
            self.beenden(self.liste.pop())
        # orphans adopted meanwhile: reaped, and ended by their id if still running
        ende = time.monotonic() + 5
        while True:
            with contextlib.suppress(ChildProcessError):
                while os.waitpid(-1, os.WNOHANG)[0] != 0:
                    pass
            kinder = self._kinder()
            if not kinder:
                return
            for pid in kinder:
                with contextlib.suppress(ProcessLookupError):
                    os.kill(pid, signal.SIGKILL if time.monotonic() > ende else signal.SIGTERM)
            time.sleep(0.02)

    @staticmethod
    def _kinder():
        """Running children of this process, from /proc."""
        kinder = []
        for eintrag in os.listdir("/proc"):
            if not eintrag.isdigit():
                continue
            with contextlib.suppress(OSError):
                with open(f"/proc/{eintrag}/stat") as datei:
                    felder = datei.read().rsplit(")", 1)[1].split()
                # state and parent follow the command name
                if int(felder[1]) == os.getpid() and felder[0] != "Z":
                    kinder.append(int(eintrag))
        return kinder


class Desktop:
    """Xvfb + D-Bus session + accessibility bus, with a private HOME; with umgebung also a
    window manager on the display or a Wayland compositor beside it (umgebungen.py), which
    frames or tiles every top-level window as on a user's desktop."""

    def __init__(self, wurzel, prozesse, umgebung=None, schirm=(1920, 1080), monitore=()):
        """schirm: the X screen's size; monitore: RandR monitors laid over it, each (name, x, y, width,
        height), the first named the primary."""
        self.wurzel = wurzel
        self.schirm = schirm
        self.prozesse = prozesse
        self.monitore = monitore
        self.umgebung = None
        if umgebung:
            import umgebungen
            self.umgebung = umgebungen.umgebung(umgebung)
        self.env = {}
        self.programm_env = {}  # what the desktop changes in the program's environment (None: unset)
        self.aufraeumen = []  # run after every process has ended

    def starten(self):
        home = os.path.join(self.wurzel, "home")
        laufzeit = os.path.join(self.wurzel, "laufzeit")
        os.makedirs(home)
        os.makedirs(laufzeit, mode=0o700)
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "HOME": home,
            "XDG_RUNTIME_DIR": laufzeit,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
        }
        # the sanitizer build passes its options through to the program
        for name in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]

        lesen, schreiben = os.pipe()
        self.prozesse.starten(
            ["Xvfb", "-displayfd", str(schreiben), "-screen", "0", "{}x{}x24".format(*self.schirm), "-nolisten",
             "tcp", "-noreset"],
            pass_fds=(schreiben,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        os.close(schreiben)
        with os.fdopen(lesen) as kanal:
            nummer = kanal.readline().strip()
        pruefe(nummer.isdigit(), "Xvfb hat keine Bildschirmnummer gemeldet")
        env["DISPLAY"] = ":" + nummer
        # -noreset keeps the monitors when the last client goes
        for i, (name, x, y, b, h) in enumerate(self.monitore):
            subprocess.run(["xrandr", "--setmonitor", ("*" if i == 0 else "") + name,
                            f"{b}/{b * 254 // 960}x{h}/{h * 254 // 960}+{x}+{y}", "none"],
                           env=env, check=True, capture_output=True, timeout=30)

        lesen, schreiben = os.pipe()
        self.prozesse.starten(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={schreiben}"],
            pass_fds=(schreiben,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        os.close(schreiben)
        with os.fdopen(lesen) as kanal:
            adresse = kanal.readline().strip()
        pruefe(adresse, "dbus-daemon hat keine Adresse gemeldet")
        env["DBUS_SESSION_BUS_ADDRESS"] = adresse

        self.prozesse.starten(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        self.env = env
        # the launcher registers org.a11y.Bus on the session bus; only then can
        # the registry and the program find the accessibility bus
        warten_bis(lambda: self._dienst_da("org.a11y.Bus"), "Barrierefreiheits-Bus")
        self.prozesse.starten(["/usr/libexec/at-spi2-registryd"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        # last, on the session bus: some window managers (KDE's) talk over it
        if self.umgebung:
            self.programm_env = self.umgebung.starten(self, env)
        return env

    def bildschirmfoto(self, pfad):
        if self.umgebung:
            self.umgebung.bildschirmfoto(pfad)
        else:
            subprocess.run(["import", "-window", "root", pfad], env=self.env, capture_output=True, timeout=60)

    def _dienst_da(self, name):
        ergebnis = subprocess.run(
            ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
             "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
            env=self.env or None, capture_output=True, text=True, timeout=10)
        return "boolean true" in ergebnis.stdout


class Sitzung:
    """One desktop for a whole scenario; programs are started and ended in it."""

    def __init__(self, programm, fenstermanager=False, umgebung=None, **schirm):
        """umgebung names the desktop (umgebungen.UMGEBUNGEN); fenstermanager alone means openbox;
        schirm and monitore as for Desktop."""
        self.programm = os.path.abspath(programm)
        self.prozesse = Prozesse()
        self.wurzel = tempfile.mkdtemp(prefix="kadrino-e2e-")
        self.desktop = Desktop(self.wurzel, self.prozesse, umgebung or ("openbox" if fenstermanager else None),
                               **schirm)
        self.env = None
        self.pyatspi = None
        self.laeufe = 0

    def __enter__(self):
        try:
            self.env = self.desktop.starten()
            # pyatspi finds the buses through the environment when it is imported
            os.environ.update(self.env)
            import pyatspi  # noqa: E402  (needs the environment above)
            self.pyatspi = pyatspi
        except BaseException:
            self.__exit__(*sys.exc_info())
            raise
        return self

    def __exit__(self, art, wert, spur):
        self.prozesse.alle_beenden()
        for schritt in self.desktop.aufraeumen:
            schritt()
        if art is None or os.environ.get("KADRINO_E2E_BEHALTEN") is None:
            shutil.rmtree(self.wurzel, ignore_errors=True)
        else:
            print(f"Dateien der Sitzung behalten in {self.wurzel}", file=sys.stderr)
        return False

    def verzeichnis(self, name):
        pfad = os.path.join(self.wurzel, name)
        os.makedirs(pfad, exist_ok=True)
        return pfad

    def programm_starten(self, *argumente, vorsatz=(), variablen=None):
        """Starts a fresh copy of the program in its own directory.

        The program makes its executable's directory the working directory, so
        a copy per run keeps saved pictures out of the build tree. vorsatz is a
        command that execs the program in its own process (prlimit, a shell
        that joins a cgroup first), so the process id stays the program's;
        variablen are set in its environment on top of the desktop's."""
        pruefe(os.access(self.programm, os.X_OK) and os.path.getsize(self.programm) > 0,
               f"{self.programm} ist kein ausführbares Programm (wird es gerade gebaut?)")
        self.laeufe += 1
        ordner = self.verzeichnis(f"lauf{self.laeufe}")
        kopie = os.path.join(ordner, "kadrino")
        shutil.copy2(self.programm, kopie)
        env = dict(self.env)
        env.update({"QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1"})
        for name, wert in {**self.desktop.programm_env, **(variablen or {})}.items():
            if wert is None:
                env.pop(name, None)
            else:
                env[name] = wert
        protokoll = open(os.path.join(ordner, "ausgabe.txt"), "wb")
        prozess = self.prozesse.starten([*vorsatz, kopie, *argumente], cwd=self.wurzel, env=env,
                                        stdout=protokoll, stderr=subprocess.STDOUT)
        protokoll.close()
        from kadrino_bedienung import Programm
        return Programm(self, prozess, ordner)

    def ausgaben(self):
        """(run, the tail of what the program printed) for every program started."""
        for nummer in range(1, self.laeufe + 1):
            pfad = os.path.join(self.wurzel, f"lauf{nummer}", "ausgabe.txt")
            with contextlib.suppress(OSError), open(pfad, "rb") as datei:
                yield f"lauf{nummer}", datei.read()[-3000:].decode("utf-8", "replace")

    def xdotool(self, *argumente):
        subprocess.run(["xdotool", *map(str, argumente)], env=self.env, check=True, timeout=30 * ZEITFAKTOR)
