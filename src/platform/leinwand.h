#pragma once
// The canvas: a widget owning a drawing surface of its own size in device pixels (its logical size times the
// screen's device pixel ratio, which the surface carries). A redraw request marks the surface stale; the
// widget's paint then raises one gadget-paint record, and presenting blits the surface pixel for pixel.

#include "platform/ereignisse.h"

#include <QImage>
#include <QWidget>

class Leinwand : public QWidget {
    Q_OBJECT
  public:
    explicit Leinwand(QWidget* eltern);
    // The drawing surface (RGB32), always of the canvas's current size and ratio, also while the widget is
    // hidden and its resize event still to come.
    QImage& flaeche();
    const QImage& flaeche() const { return flaeche_; }
    // Asks for a repaint; the gadget-paint record follows when Qt paints the widget.
    void neu_zeichnen_anfordern();
    // Shows the finished surface.
    void praesentieren();
    // Whether the surface waits for a redraw.
    bool veraltet() const { return veraltet_; }
    // Device pixels per canvas pixel: the screen's ratio, or the one given to verhaeltnis_vorgeben.
    double verhaeltnis() const;
    // For tests: the canvas behaves as on a screen of this ratio (0: the screen's again) and Qt is asked to
    // repaint it, as after a change of screen.
    void verhaeltnis_vorgeben(double verhaeltnis);

  protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;
    void mousePressEvent(QMouseEvent* ereignis) override;
    void mouseReleaseEvent(QMouseEvent* ereignis) override;
    void mouseMoveEvent(QMouseEvent* ereignis) override;

  private:
    void maus_melden(QMouseEvent* ereignis, EreignisArt art);
    // Whether the surface's size or ratio is not the widget's.
    bool flaeche_passt_nicht() const;
    // A white surface of the widget's size when it has another; whether it was made anew.
    bool flaeche_anpassen();

    QImage flaeche_;
    bool veraltet_ = true;
    double vorgabe_ = 0.0;
};
