#pragma once
// The arithmetic of the two export dialogs: window and preview sizes, reductions, titles and the rules
// of their name fields, as values in and values out.

#include <QRect>
#include <QString>
#include <optional>

// A width and a height in pixels.
struct Groesse {
    int breite = 0;
    int hoehe = 0;

    bool operator==(const Groesse&) const = default;
};

// Where a dialog goes: the left and top edge of its outer frame.
struct Lage {
    int links = 0;
    int oben = 0;

    bool operator==(const Lage&) const = default;
};

// The top-left corner that centres a dialog of outer size dialog over a window at (links, oben) of outer
// size eltern; the quotients are truncated.
Lage zentriert(int links, int oben, Groesse eltern, Groesse dialog);

// The client size a window keeps of its outer size after the frame takes rand (both sides together).
Groesse innen_groesse(Groesse aussen, Groesse rand);

// A size as the labels show it: "600 x 450".
QString groesse_text(int breite, int hoehe);

// --- save-name dialog

// Outer size of the save-name dialog for a picture of w x h on a screen of schirm_b x schirm_h.
Groesse erfragen_fenster(int w, int h, int schirm_b, int schirm_h);

// The preview of the save-name dialog in a client area.
struct ErfragenVorschau {
    // the preview panel's size
    Groesse groesse;
    // the reductions; 1 when the picture fits
    float fx = 1.0f;
    float fy = 1.0f;
    // the picture did not fit the room, so the preview is smaller than the output
    bool verkleinert = false;
    // the height limits the preview: the window goes to the top edge of the screen
    bool nach_oben = false;

    bool operator==(const ErfragenVorschau&) const = default;
};

// The preview of a picture of w x h in a client area of client_b x client_h.
ErfragenVorschau erfragen_vorschau(int w, int h, int client_b, int client_h);

// Every gadget of the save-name dialog in a client area of client_b x client_h, for a picture of w x h: the
// head row, the preview and the bottom row, which hangs from the client area's bottom and right edge.
struct ErfragenAnordnung {
    ErfragenVorschau vorschau;
    QRect abmessung;
    QRect verkleinert;
    QRect skalierung;
    QRect bild;
    QRect bildname;
    QRect feld_name;
    QRect knopf_ok;
    QRect knopf_abbrechen;

    bool operator==(const ErfragenAnordnung&) const = default;
};

ErfragenAnordnung erfragen_anordnung(int w, int h, int client_b, int client_h);

// The scale in per cent that the dialog shows: against export_faktor for a selection (ausschnitt 1),
// against anzeige_faktor for the whole photo.
int skalierung_prozent(int ausschnitt, float export_faktor, float anzeige_faktor);

// The window title: frage, with both reductions appended when the preview is reduced.
QString erfragen_titel(const QString& frage, const ErfragenVorschau& vorschau);

// Whether the confirming button is enabled for the field's text (every character counts).
bool bestaetigen_moeglich(const QString& text, int min_laenge);

// The text the field must show after a user edit made it text: the trimmed text cut to max_laenge
// characters; none while text has at most max_laenge characters.
std::optional<QString> name_gekuerzt(const QString& text, int max_laenge);

// Whether a confirmed text is long enough to be taken: more than 2 characters once trimmed.
bool name_lang_genug(const QString& text);

// --- name-collision dialog

// Everything the name-collision dialog computes from the two sizes and the screen.
struct KlaerenMasse {
    // the room for the pictures
    int grenze_breite = 0;
    int grenze_hoehe = 0;
    // the horizontal and vertical reductions of the existing and the new picture
    float sx_alt = 1.0f;
    float sy_alt = 1.0f;
    float sx_neu = 1.0f;
    float sy_neu = 1.0f;
    // the scale of each preview
    float faktor_alt = 1.0f;
    float faktor_neu = 1.0f;
    // the width of the left column as shown
    int spalte_links = 0;
    // the window's outer size
    Groesse fenster;
    // the sizes of the two preview panels
    Groesse vorschau_alt;
    Groesse vorschau_neu;
    // a picture was reduced vertically: the window goes to the top edge of the screen
    bool nach_oben = false;

    bool operator==(const KlaerenMasse&) const = default;
};

// The sizes of the name-collision dialog for an existing picture of alt_b x alt_h (0 x 0 when it can't be
// decoded) and a new one of neu_b x neu_h on a screen of schirm_b x schirm_h.
KlaerenMasse klaeren_masse(int alt_b, int alt_h, int neu_b, int neu_h, int schirm_b, int schirm_h);

// Every gadget of the name-collision dialog in a client area of client, for the pictures of
// klaeren_masse on a screen of schirm. A client area that can't hold the pictures so (a tiling layout, a
// panel) gives them the room it has, in the direction in which it is short: the reductions and the room
// in the title are those of that room; the bottom row hangs from the client area's bottom and right edge.
struct KlaerenAnordnung {
    KlaerenMasse masse;
    QRect vorhanden;
    QRect alt_groesse;
    QRect ersetzen;
    QRect name;
    QRect zielname;
    QRect vorschau_alt;
    QRect neu;
    QRect neu_groesse;
    QRect vorschau_neu;
    QRect feld_name;
    QRect anderer_name;
    QRect abbrechen;

    bool operator==(const KlaerenAnordnung&) const = default;
};

KlaerenAnordnung klaeren_anordnung(int alt_b, int alt_h, int neu_b, int neu_h, Groesse schirm,
                                   Groesse client);

// The window title with the room and both scales.
QString klaeren_titel(const KlaerenMasse& masse);

// name without its extension: the text before its last "." unless a "/" follows that "."; a "\" stays.
QString ohne_endung(const QString& name);

// Whether "Anderen Namen verwenden" is enabled for the field's text: lower-cased, trimmed and with ".jpg"
// it must have more than 6 characters and differ from zielname.
bool anderer_name_moeglich(const QString& text, const QString& zielname);
