#pragma once
// The application state: one process-wide set of variables, grouped by the subsystem that owns them,
// and the program's three record types.

#include "platform/pixmap.h"

#include <QImage>
#include <QString>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;
class DreiZustandsBox;
class HauptFenster;
class Leinwand;
class BildSchrift;
class QFont;

// Answer of the name-collision dialog.
struct TAntwort {
    // the file name the user settled on
    QString name;
    // 1: the existing file is to be replaced
    int ersetzen = 0;
};

// An RGB colour, each part 0 to 255.
struct TFarbe {
    int rot_anteil = 0;
    int gruen_anteil = 0;
    int blau_anteil = 0;

    virtual ~TFarbe() = default;
    // A new colour of these parts; this one stays unchanged.
    virtual TFarbe Create(int rot, int gruen, int blau) const;
};

// Holder of the menu bar and its commands.
struct TMenue {
    static constexpr int M_OEFFNEN = 101;
    static constexpr int M_VERLASSEN = 109;
    static constexpr int M_RAHMENFARBE = 201;
    static constexpr int M_HILFE = 601;
    static constexpr int M_ABOUT = 619;

    // the three top-level menus "&Datei", "&Einstellungen", "&Hilfe"
    QMenu* m_files = nullptr;
    QMenu* m_einst = nullptr;
    QMenu* m_help = nullptr;

    virtual ~TMenue() = default;
    // Builds the menu bar of the main window; returns 0.
    virtual int erzeugen();
    // Carries out the menu command of tag; returns 0.
    virtual int Ereignis(int tag, QObject* eintrag);
};

// The canvas's text while no photo has been taken in.
inline QString leinwand_aufforderung() {
    return QStringLiteral("Bitte das zuzuschneidende Bild auf diese Seite ziehen");
}

// Each member says what it holds, in which unit, and who writes it; everyone may read it.
struct Zustand {
    // --- application shell: start-up and options (written by start-up, app/start.cpp)
    // program version shown in the message-box caption and the About text
    QString version = QStringLiteral("0.2");
    // title of the main window; bild_laden shows it followed by ": " and the photo's path
    QString titel = QStringLiteral("Kadrino");
    // caption of every message box: "Kadrino " + version
    QString anwendungstitel;
    // option "breite": preset of the width limit of a save, in pixels
    int max_breite = 600;
    // option "höhe": preset of the height limit of a save, in pixels
    int max_hoehe = 600;
    // option "quer": initial state of the check box "Querformat" (1 landscape, 0 portrait)
    int quer = 1;
    // option "proportion": the entry first chosen in the proportion box
    QString proportion = QStringLiteral("Frei");

    // --- application shell: main window and its controls (built by hauptfenster_bauen, app/hauptfenster.cpp;
    // owned by Qt's parent chain; the handlers write their texts and enabled states)
    // the main window; bild_laden sets its title
    HauptFenster* hauptfenster = nullptr;
    // the panel under the menu bar holding every control
    QWidget* hauptpanel = nullptr;
    // the canvas showing the photo; its size in pixels is the room for the display copy
    Leinwand* leinwand = nullptr;
    // limits of a save in pixels, typed by the user, read by speichern
    QLineEdit* feld_max_breite = nullptr;
    QLineEdit* feld_max_hoehe = nullptr;
    // readouts of the selection in photo pixels ("%#.9g"); written by bild_laden and the mouse handlers,
    // read back as integers by "Auswahl speichern ..."
    QLineEdit* feld_x = nullptr;
    QLineEdit* feld_y = nullptr;
    QLineEdit* feld_breite = nullptr;
    QLineEdit* feld_hoehe = nullptr;
    // the nine ratios and "Frei"; its pick sets verhaeltnis
    QComboBox* box_proportion = nullptr;
    // readout of width ÷ height of the selection (or of the photo after an intake)
    QLineEdit* feld_verhaeltnis = nullptr;
    // "Querformat": turns the locked ratio between landscape and portrait
    DreiZustandsBox* knopf_querformat = nullptr;
    // "Komplettes Bild speichern ...": enabled by the first successful intake
    QPushButton* knopf_bild_speichern = nullptr;
    // "Auswahl speichern ...": enabled by the release that finishes a selection
    QPushButton* knopf_auswahl_speichern = nullptr;
    // "Programm beenden"
    QPushButton* knopf_beenden = nullptr;
    // the status label; written by bild_laden and speichern
    QLabel* statuszeile = nullptr;
    // bold font of the labels of the name-collision dialog; made at start-up
    std::unique_ptr<QFont> fett_schrift;
    // image font of the text on the empty canvas, 32 pixels; empty when its font file failed to load
    std::unique_ptr<BildSchrift> leinwand_schrift;
    // the menu bar and its commands; made at start-up
    std::unique_ptr<TMenue> menue;
    // colour of the selection frame: white from start-up, then the menu's colour chooser
    TFarbe rahmenfarbe;

    // --- crop workspace: intake (written by bild_laden, workspace/einlesen.cpp)
    // the photo at full resolution, grey or RGB as stored; the export cuts from it
    Pixmap foto;
    // the display copy in RGB32, drawn unscaled at the canvas's top-left corner; null when a side is 0
    QImage anzeige_bild;
    // size of the display copy in canvas pixels
    int anzeige_breite = 0;
    int anzeige_hoehe = 0;
    // photo pixels per canvas pixel: 1 when the photo fits the canvas, else more
    float anzeige_faktor = 0.0f;
    // 1 once a photo is loaded (0 while an intake runs): the canvas shows the photo instead of leinwand_text
    int bild_geladen = 0;
    // file name of the loaded photo, without its directory
    QString dateiname;
    // text on the canvas while no photo is shown
    QString leinwand_text = leinwand_aufforderung();

    // --- crop workspace: selection (written by the mouse and ratio handlers, workspace/auswahl.cpp)
    // locked ratio, height ÷ width; 0 is free
    float verhaeltnis = 0.0f;
    // last mouse position over the canvas in canvas pixels, clamped to the display copy
    int maus_x = 0;
    int maus_y = 0;
    // left and right column of the selection in canvas pixels, x1 <= x2
    int auswahl_x1 = 0;
    // the row where the drag started, in canvas pixels
    int auswahl_y1 = 0;
    int auswahl_x2 = 0;
    // the row the drag reached (above or below auswahl_y1), in canvas pixels
    int auswahl_y2 = 0;
    // 1 from the press on the canvas on: the frame is drawn; bild_laden resets it
    int auswahl_aktiv = 0;
    // 1 once the button was released: the frame no longer follows the mouse; bild_laden resets it
    int auswahl_fertig = 0;

    // --- export (written by speichern, export/speichern.cpp)
    // photo pixels per output pixel of the last save, 1 or more; the save-name dialog shows it
    float export_faktor = 0.0f;
};

// The one application state.
extern Zustand zustand;

// Shows text in a message box captioned with the application title.
void meldung(const QString& text, bool ernst = false);

// Frees the main window with its controls and brings every member back to its initial value (for tests).
void zustand_zuruecksetzen();
