#pragma once
// A panel showing a pixmap scaled by dropping or repeating pixels (no smoothing), centred. The scaled
// picture is made at the screen's device resolution, so that the screen shows it as made.

#include "platform/pixmap.h"

#include <QImage>
#include <QRect>
#include <QWidget>

// How a preview scales its picture.
enum class VorschauMass {
    // uniformly by min(panel width ÷ picture width, panel height ÷ picture height)
    Einpassen,
    // uniformly by panel width ÷ picture width
    NachBreite,
};

// Where a picture of bild_b x bild_h goes in a panel of panel_b x panel_h: its scaled size, rounded, centred
// (it may overhang a panel whose proportions differ by a rounding); empty when either size is not positive.
QRect vorschau_ziel(int panel_b, int panel_h, int bild_b, int bild_h, VorschauMass mass);

// bild scaled to breite x hoehe by nearest neighbour (each target pixel takes the source pixel under its
// centre), as RGB32; grey becomes three equal channels. Null when a size is not positive or bild is empty.
QImage naechster_nachbar(const PixmapSicht& bild, int breite, int hoehe);

class Vorschau : public QWidget {
    Q_OBJECT
  public:
    Vorschau(VorschauMass mass, QWidget* eltern);
    // Shows bild (its memory is shared, not copied); an empty pixmap shows nothing.
    void bild_setzen(const Pixmap& bild);
    // The scaled picture as it is drawn (device pixels, carrying the ratio), and where in canvas pixels (for
    // tests).
    const QImage& anzeige() const { return anzeige_; }
    QRect ziel() const { return ziel_; }

  protected:
    void paintEvent(QPaintEvent* ereignis) override;
    void resizeEvent(QResizeEvent* ereignis) override;

  private:
    // Scales the picture once for the panel's current size and ratio.
    void anzeige_berechnen();

    VorschauMass mass_;
    Pixmap bild_;
    QImage anzeige_;
    QRect ziel_;
    // the panel size and ratio anzeige_ was scaled for
    QSize berechnet_fuer_;
    double verhaeltnis_ = 0.0;
};
