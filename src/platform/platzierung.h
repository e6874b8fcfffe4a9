#pragma once
// Where a top-level window goes, as one step per report: the window's state and one thing the program or the
// window system said give one action. No window system is touched here, so tables can replay what each
// window manager really sends.

#include <QMargins>
#include <QRect>
#include <QString>
#include <optional>

enum class Phase {
    // not shown yet: the client rectangle may still change at no cost
    Entwurf,
    // shown, not yet mapped by the window manager
    Gezeigt,
    // on the screen: moved at most once, when the window manager's first answer put its title bar off the
    // work area; every later move is the user's
    Abgebildet,
};

struct Platzierung {
    // the work area: the screen less the panels
    QRect bereich;
    // the wanted outer frame, inside the work area
    QRect aussen;
    // the frame the client rectangle is computed with
    QMargins rahmen;
    // the window system has reported a frame (else rahmen is assumed)
    bool rahmen_bekannt = false;
    Phase phase = Phase::Entwurf;
    // the window manager was asked for the frame and has not answered yet: the show waits for it
    bool erfragt = false;
    // the program asked to show the window while the answer was still out
    bool zeigen_wartet = false;
    // the client rectangle last asked for, and the frame it was computed with
    QRect angefordert;
    QMargins rahmen_der_anforderung;
    // the window manager's first answer to the program's request (the map) has come: whatever moves the
    // window after it is the user's doing
    bool beantwortet = false;
    // maximised, full screen, minimised, or given another size than asked for (a tiling layout): the window
    // manager decides, the program leaves the window alone
    bool fremd = false;
    // the compositor places every window: only the size is asked for
    bool wayland = false;
};

enum class MeldungArt {
    // the program wants the outer frame at aussen; rahmen is the frame assumed while none is known
    Wunsch,
    // the program asked the window manager for the frame to come; its answer comes as a Rahmen
    Erfragt,
    // the program wants the window shown
    Zeigen,
    // the answer to the question for the frame is no longer waited for
    Frist,
    // the window manager set the frame's margins
    Rahmen,
    // the window is on the screen for the first time, klient and aussen being where it is
    Abgebildet,
    // the window moved or changed its size (klient, aussen)
    Konfiguriert,
    // the work area is bereich now
    Arbeitsbereich,
    // maximised, full screen or minimised (frei false), or back to normal (frei true)
    Zustand,
};

struct Meldung {
    MeldungArt art = MeldungArt::Wunsch;
    QRect aussen;
    QRect klient;
    QMargins rahmen;
    QRect bereich;
    bool frei = true;
};

enum class HandlungArt {
    Nichts,
    // put the client at klient (on Wayland: ask for its size only)
    KlientSetzen,
    // the window manager's first answer put the title bar off the work area: put the client at klient
    LageKorrigieren,
};

struct Handlung {
    HandlungArt art = HandlungArt::Nichts;
    QRect klient;
    // and show the window now
    bool zeigen = false;

    bool operator==(const Handlung&) const = default;
};

// One step: the state after the report, and what the program does about it.
Handlung platzieren(Platzierung& zustand, const Meldung& meldung);

// One line per report and per action, as the program logs them and the tables replay them:
// "rahmen 1 22 1 1", "abgebildet klient 1 22 1918 1057 aussen 0 0 1920 1080", "handlung setzen 1 22 1918
// 1057".
QString meldung_text(const Meldung& meldung);
QString handlung_text(const Handlung& handlung);
std::optional<Meldung> meldung_lesen(const QString& zeile);
std::optional<Handlung> handlung_lesen(const QString& zeile);
