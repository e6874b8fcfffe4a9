#pragma once
// Building blocks shared by the two export dialogs: the window over the main window, its panel,
// labels and buttons.

#include "export/dialog_geometrie.h"

#include <QColor>
#include <QString>
#include <initializer_list>

class DialogFenster;
class QFont;
class QLabel;
class QPushButton;
class QWidget;

// A fixed-size dialog window of outer size aussen with title, system menu and close box, child of the
// main window and centred over it; hidden until the caller shows it. Size and place are those of the outer
// frame: once a window manager's frame is known, the client size and place follow it.
DialogFenster* dialog_fenster_anlegen(const QString& name, const QString& titel, Groesse aussen);

// The window's client area as a plain panel at (0, 0); the dialog's gadgets are its children. It follows
// the client area whenever that changes its size.
QWidget* dialog_panel_anlegen(DialogFenster* fenster);

// Gadgets placed from the panel's bottom edge: they keep their distance to it when the client size changes.
void am_unteren_rand_halten(std::initializer_list<QWidget*> gadgets);
// A gadget placed from the panel's bottom and right edge: it keeps its distance to both.
void an_der_unteren_rechten_ecke_halten(QWidget* gadget);

// A plain-text label at (links, oben) of breite x hoehe.
QLabel* dialog_label(QWidget* panel, const QString& name, const QString& text, int links, int oben,
                     int breite, int hoehe);

// Sets a label's text colour.
void label_farbe_setzen(QLabel* label, const QColor& farbe);

// A push button raising gadget actions; Enter never presses it unless it is made the default button.
QPushButton* dialog_knopf(QWidget* panel, const QString& name, const QString& text, int links, int oben,
                          int breite, int hoehe);

// Moves the window's outer frame to the top edge of the screen, its left edge unchanged.
void nach_oben_schieben(DialogFenster* fenster);

// Shows the window above the main window.
void dialog_zeigen(DialogFenster* fenster);
