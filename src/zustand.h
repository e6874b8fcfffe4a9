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

struct Zustand {
    // --- application shell: start-up and options
    QString version = QStringLiteral("0.2");
    // title of the main window; extended by the photo's path
    QString titel = QStringLiteral("Kadrino");
    // caption of every message box
    QString anwendungstitel;
    // options "breite", "höhe", "quer", "proportion"
    int max_breite = 600;
    int max_hoehe = 600;
    int quer = 1;
    QString proportion = QStringLiteral("Frei");

    // --- application shell: main window and its controls (owned by Qt's parent chain)
    HauptFenster* hauptfenster = nullptr;
    QWidget* hauptpanel = nullptr;
    Leinwand* leinwand = nullptr;
    QLineEdit* feld_max_breite = nullptr;
    QLineEdit* feld_max_hoehe = nullptr;
    // readouts of the selection in photo pixels
    QLineEdit* feld_x = nullptr;
    QLineEdit* feld_y = nullptr;
    QLineEdit* feld_breite = nullptr;
    QLineEdit* feld_hoehe = nullptr;
    QComboBox* box_proportion = nullptr;
    QLineEdit* feld_verhaeltnis = nullptr;
    DreiZustandsBox* knopf_querformat = nullptr;
    QPushButton* knopf_bild_speichern = nullptr;
    QPushButton* knopf_auswahl_speichern = nullptr;
    QPushButton* knopf_beenden = nullptr;
    QLabel* statuszeile = nullptr;
    // labels of the name-collision dialog
    std::unique_ptr<QFont> fett_schrift;
    // text on the empty canvas; empty when its font file failed to load
    std::unique_ptr<BildSchrift> leinwand_schrift;
    std::unique_ptr<TMenue> menue;
    // colour of the selection frame
    TFarbe rahmenfarbe;

    // --- crop workspace: intake
    // the photo at full resolution
    Pixmap foto;
    // the display copy, drawn unscaled at the canvas's top-left corner
    QImage anzeige_bild;
    int anzeige_breite = 0;
    int anzeige_hoehe = 0;
    // photo pixels per canvas pixel
    float anzeige_faktor = 0.0f;
    int bild_geladen = 0;
    QString dateiname;
    QString leinwand_text = QStringLiteral("Bitte das zuzuschneidende Bild auf diese Seite ziehen");

    // --- crop workspace: selection
    // locked ratio, height / width; 0 is free
    float verhaeltnis = 0.0f;
    // last mouse position over the canvas, clamped to the photo
    int maus_x = 0;
    int maus_y = 0;
    int auswahl_x1 = 0;
    // the row where the drag started
    int auswahl_y1 = 0;
    int auswahl_x2 = 0;
    int auswahl_y2 = 0;
    int auswahl_aktiv = 0;
    int auswahl_fertig = 0;

    // --- export
    // scale-down factor of the last save
    float export_faktor = 0.0f;
};

// The one application state.
extern Zustand zustand;

// Shows text in a message box captioned with the application title.
void meldung(const QString& text, bool ernst = false);

// Frees the main window with its controls and brings every member back to its initial value (for tests).
void zustand_zuruecksetzen();
