#include "export/dialog_bau.h"

#include "platform/ereignisse.h"
#include "platform/fenster.h"
#include "platform/system.h"
#include "zustand.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace {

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

Groesse groesse_von(QSize s) {
    return {s.width(), s.height()};
}

} // namespace

DialogFenster* dialog_fenster_anlegen(const QString& name, const QString& titel, Groesse aussen,
                                      const std::function<bool(Groesse client)>& nach_oben) {
    auto* fenster = new DialogFenster(zustand.hauptfenster);
    fenster->setObjectName(name);
    fenster->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    fenster->setWindowTitle(titel);
    const QRect eltern = eltern_rechteck();
    const Lage lage = zentriert(eltern.x(), eltern.y(), {eltern.width(), eltern.height()}, aussen);
    // the position and size are those of the outer frame; the client size it really leaves, with the frame
    // the window manager answered, decides whether the dialog goes to the top
    fenster->aussen_rahmen().setzen(
        QRect(lage.links, lage.oben, aussen.breite, aussen.hoehe), vermuteter_rahmen(),
        [nach_oben](const QSize& client) { return nach_oben(groesse_von(client)); });
    return fenster;
}

QWidget* dialog_panel_anlegen(DialogFenster* fenster) {
    auto* panel = new QWidget(fenster);
    panel->setObjectName(QStringLiteral("panel"));
    return panel;
}

void nach_der_groesse_anordnen(DialogFenster* fenster, QWidget* panel,
                               std::function<void(Groesse client)> anordnen) {
    auto nachfuehren = [fenster, panel, anordnen = std::move(anordnen)] {
        panel->setGeometry(fenster->rect());
        anordnen(groesse_von(fenster->size()));
    };
    // a hidden window gets its resize event only when shown: the gadgets have their places before that
    nachfuehren();
    fenster->bei_neuer_groesse(std::move(nachfuehren));
}

QLabel* dialog_label(QWidget* panel, const QString& name, const QString& text) {
    auto* label = new QLabel(text, panel);
    label->setObjectName(name);
    // "&" and "<" in a file name are ordinary characters
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

void label_farbe_setzen(QLabel* label, const QColor& farbe) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, farbe);
    label->setPalette(palette);
}

QPushButton* dialog_knopf(QWidget* panel, const QString& name, const QString& text) {
    auto* knopf = new QPushButton(text, panel);
    knopf->setObjectName(name);
    // in a dialog a focused button would otherwise take Enter from the default button
    knopf->setAutoDefault(false);
    als_gadget_verbinden(knopf);
    return knopf;
}

void dialog_zeigen(DialogFenster* fenster) {
    fenster->zeigen();
}
