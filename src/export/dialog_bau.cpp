#include "export/dialog_bau.h"

#include "platform/ereignisse.h"
#include "platform/fenster.h"
#include "platform/system.h"
#include "zustand.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace {

// What a window's frame takes of its outer size (both sides together).
Groesse rahmen_von(const QWidget* fenster) {
    return {fenster->frameGeometry().width() - fenster->width(),
            fenster->frameGeometry().height() - fenster->height()};
}

// What the dialog's frame will take: its own where the platform knows it before the window is shown, else
// as much as the main window's frame, made by the same window manager (nothing without one).
Groesse rahmen(DialogFenster* fenster) {
    fenster->winId();
    const Groesse eigener = rahmen_von(fenster);
    if (eigener.breite > 0 || eigener.hoehe > 0 || !zustand.hauptfenster) return eigener;
    return rahmen_von(zustand.hauptfenster);
}

// The rectangle that the dialog is centred over: the main window's frame, or the screen without one.
QRect eltern_rechteck() {
    const QWidget* haupt = zustand.hauptfenster;
    if (haupt) return haupt->frameGeometry();
    return {0, 0, bildschirm_breite(), bildschirm_hoehe()};
}

} // namespace

DialogFenster* dialog_fenster_anlegen(const QString& name, const QString& titel, Groesse aussen) {
    auto* fenster = new DialogFenster(zustand.hauptfenster);
    fenster->setObjectName(name);
    fenster->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    fenster->setWindowTitle(titel);
    const Groesse innen = innen_groesse(aussen, rahmen(fenster));
    fenster->setFixedSize(innen.breite, innen.hoehe);
    const QRect eltern = eltern_rechteck();
    const Lage lage = zentriert(eltern.x(), eltern.y(), {eltern.width(), eltern.height()}, aussen);
    // the position of a window is that of its frame
    fenster->move(lage.links, lage.oben);
    return fenster;
}

QWidget* dialog_panel_anlegen(DialogFenster* fenster) {
    auto* panel = new QWidget(fenster);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setGeometry(0, 0, fenster->width(), fenster->height());
    return panel;
}

QLabel* dialog_label(QWidget* panel, const QString& name, const QString& text, int links, int oben,
                     int breite, int hoehe) {
    auto* label = new QLabel(text, panel);
    label->setObjectName(name);
    // "&" and "<" in a file name are ordinary characters
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setGeometry(links, oben, breite, hoehe);
    return label;
}

void label_farbe_setzen(QLabel* label, const QColor& farbe) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, farbe);
    label->setPalette(palette);
}

QPushButton* dialog_knopf(QWidget* panel, const QString& name, const QString& text, int links, int oben,
                          int breite, int hoehe) {
    auto* knopf = new QPushButton(text, panel);
    knopf->setObjectName(name);
    // in a dialog a focused button would otherwise take Enter from the default button
    knopf->setAutoDefault(false);
    knopf->setGeometry(links, oben, breite, hoehe);
    als_gadget_verbinden(knopf);
    return knopf;
}

void nach_oben_schieben(DialogFenster* fenster) {
    fenster->move(fenster->pos().x(), 0);
}

void dialog_zeigen(DialogFenster* fenster) {
    fenster->show();
    fenster->activateWindow();
}
