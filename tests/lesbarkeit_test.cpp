// The readouts and the status line in the real main window: whole numbers, whole messages, readable text.

#include "app/anordnung.h"
#include "platform/fenster.h"
#include "platform/gadgets.h"
#include "programm_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace {

class Lesbarkeit : public MitProgramm {
  protected:
    // The panel below the menu bar w wide, about h high (the menu bar's height follows the font).
    static void panel_groesse(int w, int h) {
        HauptFenster* f = zustand.hauptfenster;
        f->resize(w, h + f->menuBar()->height());
        QCoreApplication::processEvents();
        ASSERT_EQ(zustand.hauptpanel->width(), w);
    }

    static void ganz_sichtbar_pruefen();
};

std::array<QLineEdit*, 4> ablesefelder() {
    return {zustand.feld_x, zustand.feld_y, zustand.feld_breite, zustand.feld_hoehe};
}

// The width a line edit has for its text: inside its frame, less the margin Qt keeps on either side.
int textbreite(QLineEdit* feld) {
    QStyleOptionFrame option;
    option.initFrom(feld);
    option.lineWidth = feld->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, feld);
    const QRect innen = feld->style()->subElementRect(QStyle::SE_LineEditContents, &option, feld);
    const QMargins rand = feld->textMargins();
    constexpr int qt_rand = 2; // QLineEdit's own horizontal margin on each side
    return innen.width() - rand.left() - rand.right() - 2 * qt_rand;
}

double leuchtdichte(QRgb farbe) {
    auto kanal = [](int wert) {
        const double c = wert / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * kanal(qRed(farbe)) + 0.7152 * kanal(qGreen(farbe)) + 0.0722 * kanal(qBlue(farbe));
}

double kontrast(QRgb a, QRgb b) {
    const double la = leuchtdichte(a), lb = leuchtdichte(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of a field's text as drawn: the commonest colour inside its frame is the background, the
// pixel that differs most from it the text's core.
double gezeichneter_kontrast(QLineEdit* feld) {
    const QImage bild = feld->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::map<QRgb, int> haeufigkeit;
    for (int y = 3; y < bild.height() - 3; ++y)
        for (int x = 3; x < bild.width() - 3; ++x)
            ++haeufigkeit[bild.pixel(x, y)];
    const QRgb grund = std::max_element(haeufigkeit.begin(), haeufigkeit.end(), [](auto& a, auto& b) {
                           return a.second < b.second;
                       })->first;
    double bester = 1.0;
    for (const auto& [farbe, anzahl] : haeufigkeit)
        bester = std::max(bester, kontrast(farbe, grund));
    return bester;
}

} // namespace

// A photo's size in "%#.9g" up to 65500 pixels (the most a JPEG file holds), and the messages of the status
// line with a photo's name of 60 characters and the longest name a save takes (40 characters and ".jpg"), in
// Qt's default font and in GTK's "Sans 10".
TEST_F(Lesbarkeit, ZahlenUndMeldungenGanzSichtbar) {
    const QFont vorher = QApplication::font();
    for (const int punkte : {9, 10}) {
        QFont schrift = vorher;
        schrift.setPointSize(punkte);
        QApplication::setFont(schrift);
        ganz_sichtbar_pruefen();
    }
    QApplication::setFont(vorher);
}

void Lesbarkeit::ganz_sichtbar_pruefen() {
    const QString zahlen[] = {"4000.00000", "65500.0000", "65535", "0"};
    const QString foto = QString(56, u'W') + ".jpg";
    const QString ziel = QString(40, u'w') + ".jpg";
    const QString meldungen[] = {
        "Bild " + foto + " wird bearbeitet",
        QStringLiteral("Die Werte für Breite und Höhe müssen größer als 20 sein"),
        "Der Ausschnitt konnte  nicht als " + ziel + " gespeichert werden",
        "Der Ausschnitt wurde als " + ziel + " gespeichert",
        "Der Ausschnitt ist zu groß",
    };
    const QSize panels[] = {{1366, 747}, {1278, 674}, {1022, 722}};
    for (const QSize& p : panels) {
        panel_groesse(p.width(), p.height());
        for (QLineEdit* feld : ablesefelder()) {
            const QFontMetrics fm(feld->font());
            for (const QString& z : zahlen)
                EXPECT_LE(fm.horizontalAdvance(z), textbreite(feld))
                    << fm.height() << " " << p.width() << " " << feld->objectName().toStdString() << " "
                    << z.toStdString();
        }
        const QFontMetrics fm(zustand.statuszeile->font());
        for (const QString& m : meldungen)
            EXPECT_LE(fm.horizontalAdvance(m), zustand.statuszeile->contentsRect().width())
                << fm.height() << " " << p.width() << " " << m.toStdString();
        // the labels' texts and the check box whole too
        for (QLabel* l : zustand.hauptpanel->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            if (l == zustand.statuszeile) continue;
            EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), l->width())
                << l->text().toStdString();
        }
        EXPECT_LE(zustand.knopf_querformat->sizeHint().width(), zustand.knopf_querformat->width());
    }
}

// Disabled, so the user can't type into them, yet at least 4.5 : 1 against their background in the light
// default palette and in a dark one, also when the palette changes while the window is open.
TEST_F(Lesbarkeit, AblesungenGesperrtAberLesbar) {
    panel_groesse(1366, 747);
    const QPalette vorher = QApplication::palette();
    QPalette dunkel = vorher;
    const std::pair<QPalette::ColorRole, QColor> dunkle_farben[] = {
        {QPalette::Window, QColor(50, 50, 50)}, {QPalette::WindowText, QColor(240, 240, 240)},
        {QPalette::Base, QColor(36, 36, 36)},   {QPalette::Text, QColor(240, 240, 240)},
        {QPalette::Button, QColor(50, 50, 50)}, {QPalette::ButtonText, QColor(240, 240, 240)},
    };
    for (const auto& [rolle, farbe] : dunkle_farben)
        dunkel.setColor(rolle, farbe);
    dunkel.setColor(QPalette::Disabled, QPalette::Text, QColor(130, 130, 130));
    dunkel.setColor(QPalette::Disabled, QPalette::Base, QColor(50, 50, 50));
    for (const auto& [was, palette] : {std::pair{"hell", vorher}, std::pair{"dunkel", dunkel}}) {
        QApplication::setPalette(palette);
        QCoreApplication::processEvents();
        for (QLineEdit* feld : ablesefelder()) {
            ablesung_setzen(feld, QStringLiteral("4000.00000"));
            EXPECT_FALSE(feld->isEnabled()) << was;
            EXPECT_GE(gezeichneter_kontrast(feld), 4.5) << was << " " << feld->objectName().toStdString();
        }
    }
    QApplication::setPalette(vorher);
}
