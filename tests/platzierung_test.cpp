// Window placement replayed: what each window manager really sent (recorded by the desktop scenarios), and
// the sequences that show one rule each. A line "fenster x11" starts a window afresh, every report is
// followed by the action the step must give.

#include "platform/platzierung.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// One window of a replay. zustand is what platzieren reads and carries forward from report to
// report, so each window needs its own, and name ties a line of a recording to it.
struct Fenster {
    QString name;
    Platzierung zustand;
    // Number of actions so far that carried zeigen; it may never pass 1 during the replay and must
    // be exactly 1 at its end.
    int gezeigt = 0;
};

// googletest and SCOPED_TRACE take std::string, which also keeps the texts readable in a failure.
std::string text(const QString& s) {
    return s.toStdString();
}

// Whether a reported frame has its title bar off the work area: the one case in which the window manager's
// first answer is corrected.
bool titelleiste_draussen(const Platzierung& z, const Meldung& m) {
    // Only the top and left edges count; a frame hanging out on the right or bottom is no reason
    // to move it. With the area at 0 0, a frame at 0 -41 is off it, one at 641 247 is not.
    return m.aussen.top() < z.bereich.top() || m.aussen.left() < z.bereich.left();
}

// Replays zeilen ("<name> <report>" and "<name> handlung ..." in turns when mit_namen, else without the
// name) and checks every action, and that a window is moved only at its map, for a title bar off the work
// area, and never by a configure after it (the user's).
void abspielen(const QStringList& zeilen, bool mit_namen) {
    // Growing this vector can move its elements, so aktuell is looked up again for each line and
    // never kept across a new window.
    std::vector<Fenster> fenster;
    Fenster* aktuell = nullptr;
    std::optional<Handlung> erwartet_offen;
    // The action of the latest report until its "handlung" line claims it. There is one for the
    // whole replay, not one per window, so a report and its action must stand directly together
    // even where the lines of several windows alternate.
    std::optional<Handlung> letzte;
    int nummer = 0;
    for (const QString& roh : zeilen) {
        // Counted before blank and # lines are skipped, so the number in a failure is the line's
        // real position in the recording.
        ++nummer;
        const QString zeile = roh.trimmed();
        if (zeile.isEmpty() || zeile.startsWith(u'#')) continue;
        // "hauptfenster fenster x11" splits into the name "hauptfenster" and the rest "fenster
        // x11". Without names all lines belong to one window called "fenster".
        const QString name = mit_namen ? zeile.section(u' ', 0, 0) : QStringLiteral("fenster");
        const QString rest = mit_namen ? zeile.section(u' ', 1) : zeile;
        SCOPED_TRACE("Zeile " + std::to_string(nummer) + ": " + text(zeile));
        if (rest.startsWith(QStringLiteral("fenster "))) {
            // A name that starts again gets a new entry instead of overwriting the old one, so the
            // earlier window is still checked at the end for having been shown once.
            fenster.push_back({name, {}, 0});
            // Any other ending leaves the window an X11 one.
            fenster.back().zustand.wayland = rest.endsWith(QStringLiteral("wayland"));
            continue;
        }
        // Searched from the back, so the newest window of that name gets the report.
        aktuell = nullptr;
        for (auto it = fenster.rbegin(); it != fenster.rend() && !aktuell; ++it)
            if (it->name == name) aktuell = &*it;
        // A failed ASSERT leaves only this function; the caller goes on with its next case or
        // recording.
        ASSERT_NE(aktuell, nullptr) << "kein \"fenster\" vor dem ersten Bericht";
        if (rest.startsWith(QStringLiteral("handlung"))) {
            // The expected line is parsed and written out again before the comparison, so both
            // sides go through handlung_text and differ only if the actions do.
            const std::optional<Handlung> erwartet = handlung_lesen(rest);
            ASSERT_TRUE(erwartet.has_value()) << "unlesbare Handlung";
            ASSERT_TRUE(letzte.has_value()) << "Handlung ohne Bericht davor";
            EXPECT_EQ(text(handlung_text(*letzte)), text(handlung_text(*erwartet)));
            // Claimed: a second "handlung" line for the same report fails at the check above.
            letzte.reset();
            continue;
        }
        // Two reports in a row would leave the first one's action unchecked.
        ASSERT_FALSE(letzte.has_value()) << "Bericht ohne die Handlung zum vorigen";
        const std::optional<Meldung> meldung = meldung_lesen(rest);
        ASSERT_TRUE(meldung.has_value()) << "unlesbarer Bericht";
        // Parsing and printing must give back the very same text, otherwise a part of the report
        // could be lost unnoticed and the replay would test something else than what was recorded.
        EXPECT_EQ(text(meldung_text(*meldung)), text(rest)) << "Text hin und zurück";
        // Copied before the step, because platzieren updates the state: the checks below ask what
        // was true when the report came in, not afterwards.
        const Platzierung vorher = aktuell->zustand;
        letzte = platzieren(aktuell->zustand, *meldung);
        // Showing is independent of the kind of action: "nichts zeigen" and "setzen 1 20 1918 1055
        // zeigen" both count.
        if (letzte->zeigen) ++aktuell->gezeigt;
        EXPECT_LE(aktuell->gezeigt, 1) << "zweimal gezeigt";
        // The phase before the step decides, so this holds from the first configure after the map
        // report on, including the one that answers a correction.
        if (meldung->art == MeldungArt::Konfiguriert && vorher.phase == Phase::Abgebildet) {
            EXPECT_EQ(letzte->art, HandlungArt::Nichts) << "ein gezeigtes Fenster wird versetzt";
        }
        // These checks hold for any sequence, whatever its "handlung" lines say, so a recording
        // that expects a wrong correction fails as well.
        if (letzte->art == HandlungArt::LageKorrigieren) {
            EXPECT_EQ(meldung->art, MeldungArt::Abgebildet) << "korrigiert wird nur die erste Antwort";
            EXPECT_TRUE(titelleiste_draussen(vorher, *meldung))
                << "versetzt, obwohl der Rahmen im Bereich liegt";
        }
    }
    // Catches a sequence cut off right after a report.
    EXPECT_FALSE(letzte.has_value()) << "dem letzten Bericht fehlt seine Handlung";
    for (const Fenster& f : fenster)
        EXPECT_EQ(f.gezeigt, 1) << text(f.name) << " nicht genau einmal gezeigt";
}

TEST(Platzierung, JedeRegelAlsFolge) {
    // was names the rule in a failure; zeilen is the sequence, reports and actions in turns,
    // without window names.
    struct Fall {
        const char* was;
        QStringList zeilen;
    };
    // A window that fills the whole area with no frame guessed, so the first client area equals
    // the outer one. Each later change in the expected actions then comes from the reported frame
    // or area alone.
    const QString wunsch = QStringLiteral("wunsch aussen 0 0 1920 1080 rahmen 0 0 0 0 bereich 0 0 1920 1080");
    // Margins run left, top, right, bottom and are taken off the outer size. For "rahmen 1 20 1 5"
    // the client goes to 1 20 with 1920 - 1 - 1 = 1918 by 1080 - 20 - 5 = 1055. The margins 0 0
    // -1919 -1079 leave an outer frame of 1 x 1. In the tiling and Wayland cases the title bar is
    // off the area too, so abspielen would allow a correction there; only their "handlung nichts"
    // lines rule it out.
    const Fall faelle[] = {
        {"Antwort vor dem Zeigen: gezeigt wird ohne Warten, schon am richtigen Platz",
         {"fenster x11", wunsch, "handlung setzen 0 0 1920 1080", "erfragt", "handlung nichts",
          "rahmen 1 20 1 5", "handlung setzen 1 20 1918 1055", "zeigen", "handlung nichts zeigen",
          "abgebildet klient 1 20 1918 1055 aussen 0 0 1920 1080", "handlung nichts", "frist",
          "handlung nichts"}},
        {"Antwort nach dem Zeigen-Wunsch: das Zeigen wartet auf sie",
         {"fenster x11", wunsch, "handlung setzen 0 0 1920 1080", "erfragt", "handlung nichts", "zeigen",
          "handlung nichts", "rahmen 1 20 1 5", "handlung setzen 1 20 1918 1055 zeigen"}},
        {"keine Antwort: nach der Frist mit dem vermuteten Rahmen; die späte Antwort versetzt nichts",
         {"fenster x11", wunsch, "handlung setzen 0 0 1920 1080", "erfragt", "handlung nichts", "zeigen",
          "handlung nichts", "frist", "handlung nichts zeigen", "rahmen 1 20 1 5", "handlung nichts",
          "abgebildet klient 1 20 1918 1055 aussen 0 0 1920 1080", "handlung nichts"}},
        {"ohne Dekoration: Ränder von null sind eine Antwort",
         {"fenster x11", wunsch, "handlung setzen 0 0 1920 1080", "erfragt", "handlung nichts", "zeigen",
          "handlung nichts", "rahmen 0 0 0 0", "handlung nichts zeigen"}},
        {"ein Rahmen von 1 x 1 ist keine Antwort: das Zeigen wartet weiter",
         {"fenster x11", wunsch, "handlung setzen 0 0 1920 1080", "erfragt", "handlung nichts", "zeigen",
          "handlung nichts", "rahmen 0 0 -1919 -1079", "handlung nichts", "rahmen 4 30 4 4",
          "handlung setzen 4 30 1912 1046 zeigen"}},
        {"ohne Frage: null Ränder vor dem Zeigen sagen nichts, das Zeigen geht sofort",
         {"fenster x11", wunsch, "handlung setzen 0 0 1920 1080", "rahmen 0 0 0 0", "handlung nichts",
          "zeigen", "handlung nichts zeigen"}},
        {"Titelleiste der ersten Antwort über dem Bereich: einmal mit dem nun bekannten Rahmen korrigiert, "
         "danach nie mehr",
         {"fenster x11", wunsch, "handlung setzen 0 0 1920 1080", "zeigen", "handlung nichts zeigen",
          "rahmen 2 24 0 4", "handlung nichts", "abgebildet klient 0 0 1920 1080 aussen -2 -24 1922 1108",
          "handlung korrigieren 2 24 1918 1052", "konfiguriert klient 2 24 1918 1052 aussen 0 0 1920 1080",
          "handlung nichts", "konfiguriert klient 0 0 1918 1052 aussen -2 -24 1920 1080", "handlung nichts"}},
        {"KDE: die erste Meldung nach dem Abbilden hat den Client noch bei (0, 0); korrigiert wird zum "
         "gewünschten Platz, nicht um den Fehler versetzt",
         {"fenster x11", "wunsch aussen 640 227 640 625 rahmen 0 41 0 0 bereich 0 0 1920 1080",
          "handlung setzen 640 268 640 584", "zeigen", "handlung nichts zeigen", "rahmen 0 41 0 0",
          "handlung nichts", "abgebildet klient 0 0 640 584 aussen 0 -41 640 625",
          "handlung korrigieren 640 268 640 584",
          "konfiguriert klient 640 268 640 584 aussen 640 227 640 625", "handlung nichts"}},
        {"vom Benutzer verschoben (openbox): links und oben über den Rand, auf den zweiten Monitor; nichts "
         "wird zurückgeholt, nichts gelernt",
         {"fenster x11", wunsch, "handlung setzen 0 0 1920 1080", "rahmen 1 22 1 5",
          "handlung setzen 1 22 1918 1053", "zeigen", "handlung nichts zeigen",
          "abgebildet klient 1 22 1918 1053 aussen 0 0 1920 1080", "handlung nichts",
          "konfiguriert klient -300 100 1918 1053 aussen -301 78 1920 1080", "handlung nichts",
          "konfiguriert klient 201 -128 1918 1053 aussen 200 -150 1920 1080", "handlung nichts",
          "konfiguriert klient 1922 22 1918 1053 aussen 1921 0 1920 1080", "handlung nichts"}},
        {"ein Dialog, vom Benutzer verschoben (xfwm4): bleibt, wo der Benutzer ihn hinsetzte",
         {"fenster x11", "wunsch aussen 640 227 640 625 rahmen 4 28 4 4 bereich 0 0 1920 1080",
          "handlung setzen 644 255 632 593", "zeigen", "handlung nichts zeigen",
          "abgebildet klient 644 255 632 593 aussen 640 227 640 625", "handlung nichts",
          "konfiguriert klient -296 128 632 593 aussen -300 100 640 625", "handlung nichts",
          "konfiguriert klient 204 -122 632 593 aussen 200 -150 640 625", "handlung nichts"}},
        {"ein Rahmen im Bereich bleibt, wo der Fenstermanager ihn hinsetzte",
         {"fenster x11", "wunsch aussen 640 227 640 625 rahmen 1 20 1 5 bereich 0 0 1920 1080",
          "handlung setzen 641 247 638 600", "zeigen", "handlung nichts zeigen",
          "abgebildet klient 642 267 638 600 aussen 641 247 640 625", "handlung nichts", "rahmen 2 20 2 2",
          "handlung nichts"}},
        {"eine andere Größe (Kacheln) und maximiert: der Fenstermanager entscheidet",
         {"fenster x11", wunsch, "handlung setzen 0 0 1920 1080", "zeigen", "handlung nichts zeigen",
          "abgebildet klient 0 0 960 1080 aussen 0 -20 960 1100", "handlung nichts", "zustand fremd",
          "handlung nichts", "konfiguriert klient 0 0 1920 1080 aussen 0 -20 1920 1100", "handlung nichts"}},
        {"der Arbeitsbereich ändert sich vor dem Zeigen, danach nicht mehr",
         {"fenster x11", wunsch, "handlung setzen 0 0 1920 1080", "arbeitsbereich 0 30 1920 1050",
          "handlung setzen 0 30 1920 1050", "zeigen", "handlung nichts zeigen",
          "arbeitsbereich 0 0 1920 1080", "handlung nichts"}},
        {"Wayland: der Compositor platziert, nichts wird korrigiert",
         {"fenster wayland", wunsch, "handlung setzen 0 0 1920 1080", "zeigen", "handlung nichts zeigen",
          "abgebildet klient 0 0 1920 1080 aussen -10 -40 1940 1120", "handlung nichts"}},
        {"ein zweiter Wunsch vor dem Zeigen nimmt den bekannten Rahmen",
         {"fenster x11", "wunsch aussen 640 400 640 625 rahmen 0 0 0 0 bereich 0 0 1920 1080",
          "handlung setzen 640 400 640 625", "rahmen 1 20 1 5", "handlung setzen 641 420 638 600",
          "wunsch aussen 640 0 640 625 rahmen 0 0 0 0 bereich 0 0 1920 1080",
          "handlung setzen 641 20 638 600", "zeigen", "handlung nichts zeigen"}},
    };
    // Each case starts with its own "fenster" line and a fresh list of windows, so no state passes
    // from one to the next.
    for (const Fall& f : faelle) {
        SCOPED_TRACE(f.was);
        abspielen(f.zeilen, false);
    }
}

// Gives an empty list when the file can't be opened, so callers have to check that something was
// read. A newline at the end adds one empty string, which abspielen skips.
QStringList zeilen_lesen(const QString& pfad) {
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(datei.readAll()).split(u'\n');
}

// Every desktop of the matrix: the main window and both dialogs as its window manager placed them.
TEST(Platzierung, AufgezeichneteFolgenJedesDesktops) {
    // These names are also the beginnings of the recordings' file names.
    const char* desktops[] = {"openbox", "kwin",       "xfwm4", "icewm",        "i3",
                              "fluxbox", "mutter_x11", "sway",  "gnome_wayland"};
    // The folder comes from the build as a macro and must be a string literal, since
    // QStringLiteral takes nothing else.
    const QDir ordner(QStringLiteral(KADRINO_PLATZIERUNGEN));
    for (const char* desktop : desktops) {
        // one recording per run kept; runs of one desktop differ where its reports race
        const QString name = QString::fromLatin1(desktop);
        // Matches "i3.txt" and "i3.<run>.txt". The patterns cover the whole file name, so the
        // "verschieben_" recordings in the same folder stay out.
        const QStringList dateien =
            ordner.entryList({name + QStringLiteral(".txt"), name + QStringLiteral(".*.txt")});
        // Without this a desktop with no recordings would pass, as the loop below would have
        // nothing to do.
        ASSERT_FALSE(dateien.isEmpty()) << desktop << ": keine Aufnahme";
        for (const QString& datei : dateien) {
            SCOPED_TRACE(text(datei));
            const QStringList zeilen = zeilen_lesen(ordner.filePath(datei));
            // An empty or unreadable recording replays without a single failure, so the start line
            // of all three windows is required first.
            for (const char* fenster :
                 {"hauptfenster fenster", "namen_erfragen fenster", "namen_klaeren fenster"})
                EXPECT_TRUE(
                    std::any_of(zeilen.begin(), zeilen.end(),
                                [&](const QString& z) { return z.startsWith(QLatin1String(fenster)); }))
                    << fenster << " fehlt";
            abspielen(zeilen, true);
        }
    }
}

// Every X11 desktop of the matrix as the user moved the main window (i3: tiled, not moved) and the save-name
// dialog off the left and top edges and onto the other of two monitors: each move reaches the program as a
// configure of the mapped window, and it does nothing.
TEST(Platzierung, AufgezeichneteVerschiebungenJedesDesktops) {
    // Only the X11 desktops, and the names must match the "verschieben_<desktop>.txt" files.
    const char* desktops[] = {"openbox", "kwin", "xfwm4", "icewm", "i3", "fluxbox", "mutter_x11"};
    const QDir ordner(QStringLiteral(KADRINO_PLATZIERUNGEN));
    for (const char* desktop : desktops) {
        const QString datei =
            QStringLiteral("verschieben_") + QString::fromLatin1(desktop) + QStringLiteral(".txt");
        SCOPED_TRACE(text(datei));
        const QStringList zeilen = zeilen_lesen(ordner.filePath(datei));
        // A file that can't be opened ends the whole test here, so the desktops after it are not
        // tried.
        ASSERT_FALSE(zeilen.isEmpty()) << desktop << ": keine Aufnahme";
        // the dialog's three moves, as configures after its map
        const auto verschoben = std::count_if(zeilen.begin(), zeilen.end(), [](const QString& z) {
            return z.startsWith(QLatin1String("namen_erfragen konfiguriert"));
        });
        // Counted in the raw lines, because a recording without any move would replay just as
        // cleanly. More than three are fine: one move may be reported in several steps.
        EXPECT_GE(verschoben, 3) << desktop;
        // The rule itself is checked in abspielen, which demands Nichts for every configure of a
        // window already mapped.
        abspielen(zeilen, true);
    }
}

} // namespace
