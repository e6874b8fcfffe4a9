#include "platform/leinwand.h"

#include "platform/ereignisse.h"
#include "platform/spur_protokoll.h"
#include "platform/zeichnen.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

int knopf_nummer(Qt::MouseButton knopf) {
    switch (knopf) {
    case Qt::LeftButton:
        return 1;
    case Qt::RightButton:
        return 2;
    case Qt::MiddleButton:
        return 3;
    default:
        return 0;
    }
}

} // namespace

Leinwand::Leinwand(QWidget* eltern) : QWidget(eltern) {
    // moves are reported with and without a pressed button
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    flaeche_ = QImage(1, 1, QImage::Format_RGB32);
    flaeche_.fill(Qt::white);
}

QImage& Leinwand::flaeche() {
    flaeche_anpassen();
    return flaeche_;
}

double Leinwand::verhaeltnis() const {
    return vorgabe_ > 0.0 ? vorgabe_ : devicePixelRatio();
}

void Leinwand::verhaeltnis_vorgeben(double verhaeltnis) {
    vorgabe_ = verhaeltnis;
    // as Qt repaints a window that went to another screen; the paint finds the surface out of date
    update();
}

bool Leinwand::flaeche_passt_nicht() const {
    if (width() <= 0 || height() <= 0) return false;
    const double r = verhaeltnis();
    return flaeche_.devicePixelRatio() != r || flaeche_.size() != geraete_groesse(size(), r);
}

bool Leinwand::flaeche_anpassen() {
    if (!flaeche_passt_nicht()) return false;
    const double r = verhaeltnis();
    flaeche_ = QImage(geraete_groesse(size(), r), QImage::Format_RGB32);
    flaeche_.setDevicePixelRatio(r);
    flaeche_.fill(Qt::white);
    return true;
}

void Leinwand::neu_zeichnen_anfordern() {
    veraltet_ = true;
    update();
}

void Leinwand::praesentieren() {
    veraltet_ = false;
    update();
}

void Leinwand::paintEvent(QPaintEvent*) {
    // moved to a screen of another ratio (or the ratio changed): the surface is made anew by the next redraw,
    // and until then the old one is shown, scaled by Qt
    if (flaeche_passt_nicht()) veraltet_ = true;
    if (veraltet_ && !ereignis_wartet(EreignisArt::GadgetPaint, this)) {
        Ereignis e;
        e.art = EreignisArt::GadgetPaint;
        e.quelle = this;
        ereignis_einreihen(e);
    }
    QPainter maler(this);
    maler.drawImage(0, 0, flaeche_);
    // the surface the last intake's picture was drawn on is handed to the window now
    if (!veraltet_) offene_spur_beenden("im fenster");
}

void Leinwand::resizeEvent(QResizeEvent*) {
    if (flaeche_anpassen()) veraltet_ = true;
}

void Leinwand::maus_melden(QMouseEvent* ereignis, EreignisArt art) {
    Ereignis e;
    e.art = art;
    e.quelle = this;
    e.x = ereignis->position().toPoint().x();
    e.y = ereignis->position().toPoint().y();
    if (e.art != EreignisArt::MausBewegt) e.daten = knopf_nummer(ereignis->button());
    ereignis_einreihen(e);
}

void Leinwand::mousePressEvent(QMouseEvent* ereignis) {
    maus_melden(ereignis, EreignisArt::MausRunter);
}

void Leinwand::mouseReleaseEvent(QMouseEvent* ereignis) {
    maus_melden(ereignis, EreignisArt::MausHoch);
}

void Leinwand::mouseMoveEvent(QMouseEvent* ereignis) {
    maus_melden(ereignis, EreignisArt::MausBewegt);
}
