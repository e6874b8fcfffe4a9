#pragma once
// The system functions that tests replace, all in one place. A null member means the real one.

#include <cstdint>

class QString;
class SystemDialoge;
struct Pixmap;
struct TAntwort;

// The save-name dialog: the confirmed text, or "" when cancelled.
using NamenErfragen = QString (*)(const Pixmap& bild, const QString& frage, int ausschnitt,
                                  float export_faktor, const QString& vorgabe, const QString& knopf_text,
                                  int min_laenge, int max_laenge);
// The name-collision dialog.
using NamenKlaeren = TAntwort (*)(const QString& zielname, const Pixmap& bild, int neue_breite,
                                  int neue_hoehe);
// Called while the event loops wait, once per pass.
using WarteBeobachter = void (*)();
// The bytes a photo and its display copy, or a save's picture and stream, may take.
using Speichergrenze = std::uint64_t (*)();
// Whether the helper thread for job nummer of a parallel run will not start, as when the system has none.
using FadenVerweigert = bool (*)(int nummer);

struct Nahtstellen {
    // message box, file-open and colour dialog (the caller keeps ownership); null: the Qt ones
    SystemDialoge* dialoge = nullptr;
    // the two dialogs of a save; null: the program's own windows
    NamenErfragen namen_erfragen = nullptr;
    NamenKlaeren namen_klaeren = nullptr;
    // null: nutzbarer_speicher()
    Speichergrenze speichergrenze = nullptr;
    // tests act on open dialogs from here; null: nothing happens while waiting
    WarteBeobachter warte_beobachter = nullptr;
    // null: every helper thread is tried
    FadenVerweigert faden_verweigert = nullptr;
};

// The one set in use; tests assign members and reset it with `nahtstellen = {}`.
extern Nahtstellen nahtstellen;
