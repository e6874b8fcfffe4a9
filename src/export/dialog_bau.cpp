#include "export/dialog_bau.h"

#include "platform/ereignisse.h"
#include "platform/fenster.h"
#include "platform/system.h"
#include "zustand.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVariant>

namespace {

// Names of the properties that hold a gadget's distance to the panel's bottom and right edge.
constexpr const char* abstand_unten = "abstand_unten";
constexpr const char* abstand_rechts = "abstand_rechts";

// Until the window manager has framed the dialog, its frame is taken to be like the main window's,
// made by the same window manager (none without one).
QMargins vermuteter_rahmen() {
    return zustand.hauptfenster ? rahmen_von(zustand.hauptfenster) : QMargins();
}

// The rectangle that the dialog is centred over: the main window's frame, or the screen without one.
QRect eltern_rechteck() {
    const QWidget* haupt = zustand.hauptfenster;
    if (haupt) return haupt->frameGeometry();
    return {0, 0, bildschirm_breite(), bildschirm_hoehe()};
}

// After the client size changed (the frame, the window manager, the compositor): the panel fills the client
// area again, and the gadgets placed from its bottom or right edge keep their distance to it.
void panel_nachfuehren(DialogFenster* fenster, QWidget* panel) {
    panel->setGeometry(0, 0, fenster->width(), fenster->height());
    for (QWidget* gadget : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const QVariant unten = gadget->property(abstand_unten);
        const QVariant rechts = gadget->property(abstand_rechts);
        if (!unten.isValid() && !rechts.isValid()) continue;
        const int x = rechts.isValid() ? panel->width() - rechts.toInt() : gadget->x();
        const int y = unten.isValid() ? panel->height() - unten.toInt() : gadget->y();
        gadget->move(x, y);
    }
}

} // namespace

DialogFenster* dialog_fenster_anlegen(const QString& name, const QString& titel, Groesse aussen) {
    auto* fenster = new DialogFenster(zustand.hauptfenster);
    fenster->setObjectName(name);
    fenster->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    fenster->setWindowTitle(titel);
    const QRect eltern = eltern_rechteck();
    const Lage lage = zentriert(eltern.x(), eltern.y(), {eltern.width(), eltern.height()}, aussen);
    // the position and size are those of the outer frame
    fenster->aussen_rahmen().setzen(QRect(lage.links, lage.oben, aussen.breite, aussen.hoehe),
                                    vermuteter_rahmen());
    return fenster;
}

QWidget* dialog_panel_anlegen(DialogFenster* fenster) {
    auto* panel = new QWidget(fenster);
    panel->setObjectName(QStringLiteral("panel"));
    panel->setGeometry(0, 0, fenster->width(), fenster->height());
    fenster->bei_neuer_groesse([fenster, panel] { panel_nachfuehren(fenster, panel); });
    return panel;
}

void am_unteren_rand_halten(std::initializer_list<QWidget*> gadgets) {
    for (QWidget* gadget : gadgets)
        gadget->setProperty(abstand_unten, gadget->parentWidget()->height() - gadget->y());
}

void an_der_unteren_rechten_ecke_halten(QWidget* gadget) {
    am_unteren_rand_halten({gadget});
    gadget->setProperty(abstand_rechts, gadget->parentWidget()->width() - gadget->x());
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
    QRect aussen = fenster->aussen_rahmen().aussen();
    aussen.moveTop(0);
    fenster->aussen_rahmen().setzen(aussen, vermuteter_rahmen());
}

void dialog_zeigen(DialogFenster* fenster) {
    fenster->zeigen();
}
