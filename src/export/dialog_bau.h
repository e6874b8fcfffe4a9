#pragma once
// Building blocks shared by the two export dialogs: the window over the main window, its panel,
// labels and buttons.

#include "export/dialog_geometrie.h"

#include <QColor>
#include <QString>
#include <functional>

class DialogFenster;
class QFont;
class QLabel;
class QPushButton;
class QWidget;

// A fixed-size dialog window of outer size aussen with title, system menu and close box, child of the
// main window; hidden until the caller shows it. Its outer frame is centred over the main window, or at the
// top edge of the screen (left edge unchanged) when nach_oben says so for the client size that this outer
// size leaves with the frame reckoned with.
DialogFenster* dialog_fenster_anlegen(const QString& name, const QString& titel, Groesse aussen,
                                      const std::function<bool(Groesse client)>& nach_oben);

// The window's client area as a plain panel; the dialog's gadgets are its children.
QWidget* dialog_panel_anlegen(DialogFenster* fenster);

// Lays the dialog out for its client size now and whenever that changes (the frame, the window manager,
// the compositor): the panel fills the client area, and anordnen places the gadgets for its size.
void nach_der_groesse_anordnen(DialogFenster* fenster, QWidget* panel,
                               std::function<void(Groesse client)> anordnen);

// A plain-text label; its place comes with the dialog's layout.
QLabel* dialog_label(QWidget* panel, const QString& name, const QString& text);

// Sets a label's text colour.
void label_farbe_setzen(QLabel* label, const QColor& farbe);

// A push button raising gadget actions; Enter never presses it unless it is made the default button. Its
// place comes with the dialog's layout.
QPushButton* dialog_knopf(QWidget* panel, const QString& name, const QString& text);

// Shows the window above the main window.
void dialog_zeigen(DialogFenster* fenster);
