// The save-name and name-collision dialogs, driven through their controls while their own loops run.

#include "export/dialog_geometrie.h"
#include "export/namen_erfragen.h"
#include "export/namen_klaeren.h"
#include "jpeg_hilfen.h"
#include "platform/fenster.h"
#include "platform/vorschau.h"
#include "programm_fixture.h"
#include "texte.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

namespace {

// One action on the open dialog; the next one runs once the dialog's loop has handled every record that
// this one raised.
using Schritt = std::function<void(QWidget* dialog)>;

std::deque<Schritt>& schritte() {
    static std::deque<Schritt> liste;
    return liste;
}

QWidget* offener_dialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<DialogFenster*>(w) && w->isVisible()) return w;
    return nullptr;
}

void schritte_ausfuehren() {
    QWidget* dialog = offener_dialog();
    if (!dialog || ereignisse_wartend() > 0) return;
    if (schritte().empty()) {
        ADD_FAILURE() << "the dialog is still open after the last step";
        Ereignis schliessen;
        schliessen.art = EreignisArt::FensterSchliessen;
        schliessen.quelle = dialog;
        ereignis_einreihen(schliessen);
        return;
    }
    const Schritt schritt = std::move(schritte().front());
    schritte().pop_front();
    schritt(dialog);
    // a step that raised nothing still wakes the loop, with a record it must drop
    if (ereignisse_wartend() == 0) ereignis_einreihen(Ereignis{});
}

template <typename T> T* kind(QWidget* dialog, const char* name) {
    T* gadget = dialog->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(gadget, nullptr) << name;
    return gadget;
}

QLineEdit* feld(QWidget* d) {
    return kind<QLineEdit>(d, "feld_name");
}
QPushButton* knopf(QWidget* d, const char* name) {
    return kind<QPushButton>(d, name);
}
QString label_text(QWidget* d, const char* name) {
    return kind<QLabel>(d, name)->text();
}

void klicken(QWidget* d, const char* name) {
    QTest::mouseClick(knopf(d, name), Qt::LeftButton);
}

// A picture of b x h whose pixels tell their place: red grows along x, green along y.
Pixmap verlauf(int b, int h) {
    Pixmap p = *pixmap_anlegen(b, h, 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < b; ++x) {
            std::uint8_t* px = p.zeile(y) + 3 * x;
            px[0] = static_cast<std::uint8_t>(x * 255 / b);
            px[1] = static_cast<std::uint8_t>(y * 255 / h);
            px[2] = 50;
        }
    return p;
}

// The top-left corner of a dialog of outer size groesse centred over the main window's frame.
QPoint ueber_hauptfenster(QSize groesse) {
    const QRect haupt = zustand.hauptfenster->frameGeometry();
    return {haupt.x() + (haupt.width() - groesse.width()) / 2,
            haupt.y() + (haupt.height() - groesse.height()) / 2};
}

// A JPEG file of b x h in the working directory.
void jpeg_ablegen(const QString& pfad, int b, int h) {
    std::vector<std::uint8_t> pixel(static_cast<std::size_t>(b * h), 128);
    ASSERT_TRUE(
        jpeg_hilfen::datei_schreiben(pfad, jpeg_hilfen::jpeg_bauen(pixel, b, h, 1, JCS_GRAYSCALE, 90)));
}

class ExportDialoge : public MitProgramm {
  protected:
    void SetUp() override {
        MitProgramm::SetUp();
        schritte().clear();
        nahtstellen.warte_beobachter = schritte_ausfuehren;
    }

    void TearDown() override {
        EXPECT_TRUE(schritte().empty()) << "the dialog ended before every step ran";
        EXPECT_EQ(offener_dialog(), nullptr);
        schritte().clear();
        MitProgramm::TearDown();
    }

    void dann(Schritt schritt) { schritte().push_back(std::move(schritt)); }

    // The save-name dialog as the save pipeline opens it.
    QString erfragen(const Pixmap& bild, int ausschnitt = 1, float export_faktor = 1.0f) {
        return namen_erfragen(bild,
                              QStringLiteral("Unter welchem Namen soll der Ausschnitt gespeichert werden?"),
                              ausschnitt, export_faktor, QString(), QStringLiteral("OK"), 3, 40);
    }
};

// --- save-name dialog

TEST_F(ExportDialoge, ErfragenOkErstAbMindestlaenge) {
    dann([](QWidget* d) {
        EXPECT_EQ(feld(d)->text(), QString());
        EXPECT_FALSE(knopf(d, "knopf_ok")->isEnabled());
        EXPECT_TRUE(knopf(d, "knopf_abbrechen")->isEnabled());
        QTest::keyClicks(feld(d), QStringLiteral("ab"));
    });
    dann([](QWidget* d) {
        EXPECT_FALSE(knopf(d, "knopf_ok")->isEnabled());
        QTest::keyClicks(feld(d), QStringLiteral(" "));
    });
    // three characters with a blank: enabled, but too short once trimmed
    dann([](QWidget* d) {
        EXPECT_TRUE(knopf(d, "knopf_ok")->isEnabled());
        klicken(d, "knopf_ok");
    });
    dann([this](QWidget* d) {
        EXPECT_EQ(dialoge.texte(), QStringList{QStringLiteral("Name noch zu kurz")});
        EXPECT_FALSE(dialoge.nachrichten.at(0).ernst);
        EXPECT_EQ(dialoge.nachrichten.at(0).titel, zustand.anwendungstitel);
        EXPECT_EQ(feld(d)->text(), QStringLiteral("ab "));
        QTest::keyClick(feld(d), Qt::Key_Backspace);
    });
    dann([](QWidget* d) {
        EXPECT_FALSE(knopf(d, "knopf_ok")->isEnabled());
        QTest::keyClicks(feld(d), QStringLiteral("c "));
    });
    dann([](QWidget* d) { klicken(d, "knopf_ok"); });
    // the text as typed, blank included
    EXPECT_EQ(erfragen(verlauf(600, 450)), QStringLiteral("abc "));
}

TEST_F(ExportDialoge, ErfragenSchliessenNachAbgelehntemNamen) {
    dann([](QWidget* d) { QTest::keyClicks(feld(d), QStringLiteral("  x")); });
    dann([](QWidget* d) { klicken(d, "knopf_ok"); });
    dann([](QWidget* d) { d->close(); });
    EXPECT_EQ(erfragen(verlauf(600, 450)), QString());
    EXPECT_EQ(dialoge.texte(), QStringList{QStringLiteral("Name noch zu kurz")});
}

TEST_F(ExportDialoge, ErfragenAbbrechen) {
    dann([](QWidget* d) { QTest::keyClicks(feld(d), QStringLiteral("urlaub")); });
    dann([](QWidget* d) { klicken(d, "knopf_abbrechen"); });
    EXPECT_EQ(erfragen(verlauf(600, 450)), QString());
}

TEST_F(ExportDialoge, ErfragenTastaturEnterUndEscape) {
    dann([](QWidget* d) { QTest::keyClicks(feld(d), QStringLiteral("ab")); });
    // Enter on a disabled default button does nothing
    dann([](QWidget* d) { QTest::keyClick(feld(d), Qt::Key_Return); });
    dann([](QWidget* d) { QTest::keyClicks(feld(d), QStringLiteral("c")); });
    dann([](QWidget* d) { QTest::keyClick(feld(d), Qt::Key_Return); });
    EXPECT_EQ(erfragen(verlauf(600, 450)), QStringLiteral("abc"));

    dann([](QWidget* d) { QTest::keyClicks(feld(d), QStringLiteral("abc")); });
    dann([](QWidget* d) { QTest::keyClick(feld(d), Qt::Key_Escape); });
    EXPECT_EQ(erfragen(verlauf(600, 450)), QString());
}

TEST_F(ExportDialoge, ErfragenKuerztZuLangeTexte) {
    const QString buchstaben = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTU");
    // pasted: 3 blanks and 47 letters leave the first 40 letters
    dann([&](QWidget* d) {
        QApplication::clipboard()->setText(QStringLiteral("   ") + buchstaben);
        QTest::keyClick(feld(d), Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(feld(d)->text().size(), 50);
    });
    dann([&](QWidget* d) {
        EXPECT_EQ(feld(d)->text(), buchstaben.left(40));
        // the caret stays where the user left it: inside the text, one more character is cut at the end
        feld(d)->setCursorPosition(5);
        QTest::keyClicks(feld(d), QStringLiteral("Z"));
    });
    dann([&](QWidget* d) {
        EXPECT_EQ(feld(d)->text(), buchstaben.left(5) + "Z" + buchstaben.mid(5, 34));
        EXPECT_EQ(feld(d)->cursorPosition(), 6);
        klicken(d, "knopf_ok");
    });
    EXPECT_EQ(erfragen(verlauf(600, 450)), buchstaben.left(5) + "Z" + buchstaben.mid(5, 34));

    // exactly 40 characters stay as they are, blanks included
    const QString vierzig = QStringLiteral(" ") + buchstaben.left(38) + QStringLiteral(" ");
    dann([&](QWidget* d) { QTest::keyClicks(feld(d), vierzig); });
    dann([](QWidget* d) { klicken(d, "knopf_ok"); });
    EXPECT_EQ(erfragen(verlauf(600, 450)), vierzig);
}

TEST_F(ExportDialoge, ErfragenSperrtHauptfensterUndVerbrauchtSeineEreignisse) {
    dann([](QWidget* d) {
        EXPECT_FALSE(zustand.hauptfenster->isEnabled());
        EXPECT_TRUE(d->isEnabled());
        EXPECT_TRUE(knopf(d, "knopf_abbrechen")->isEnabled());
        Ereignis fremd;
        fremd.art = EreignisArt::GadgetAktion;
        fremd.quelle = zustand.knopf_beenden;
        ereignis_einreihen(fremd);
        fremd.art = EreignisArt::MenueAktion;
        fremd.daten = TMenue::M_VERLASSEN;
        ereignis_einreihen(fremd);
    });
    dann([](QWidget* d) { klicken(d, "knopf_abbrechen"); });
    EXPECT_EQ(erfragen(verlauf(600, 450)), QString());
    EXPECT_TRUE(zustand.hauptfenster->isEnabled());
    EXPECT_EQ(ereignisse_wartend(), 0);
}

TEST_F(ExportDialoge, ErfragenVorgabeMarkiertImFokus) {
    dann([](QWidget* d) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return feld(d)->hasFocus(); }));
        EXPECT_EQ(feld(d)->selectedText(), QStringLiteral("urlaub"));
        EXPECT_TRUE(knopf(d, "knopf_ok")->isEnabled());
        // typing replaces the selected text
        QTest::keyClicks(feld(d), QStringLiteral("x"));
    });
    dann([](QWidget* d) {
        EXPECT_EQ(feld(d)->text(), QStringLiteral("x"));
        EXPECT_FALSE(knopf(d, "knopf_ok")->isEnabled());
        klicken(d, "knopf_abbrechen");
    });
    EXPECT_EQ(namen_erfragen(verlauf(600, 450), QStringLiteral("Name?"), 1, 1.0f, QStringLiteral("urlaub"),
                             QStringLiteral("Speichern"), 3, 40),
              QString());
}

TEST_F(ExportDialoge, ErfragenFensterUndGadgets) {
    // the scale comes from the factor passed in, not from the one the state kept from an earlier save
    zustand.export_faktor = 1.0f;
    zustand.anzeige_faktor = 4.0f;
    // centred over the main window, wherever that is, not over the screen
    zustand.hauptfenster->setGeometry(100, 50, 1001, 701);
    dann([](QWidget* d) {
        EXPECT_EQ(d->frameGeometry(), QRect(ueber_hauptfenster(QSize(640, 625)), QSize(640, 625)));
        EXPECT_LT(d->frameGeometry().x(), 300);
        EXPECT_EQ(d->windowTitle(),
                  QStringLiteral("Unter welchem Namen soll der Ausschnitt gespeichert werden?"));
        EXPECT_EQ(label_text(d, "label_abmessung"), QStringLiteral("Abmessung: 600 x 450"));
        EXPECT_EQ(label_text(d, "label_skalierung"), QStringLiteral("Skalierung: 15 %"));
        EXPECT_EQ(label_text(d, "label_verkleinert"), QString());
        EXPECT_EQ(kind<Vorschau>(d, "vorschau")->geometry(), QRect(10, 35, 600, 450));
        EXPECT_EQ(kind<Vorschau>(d, "vorschau")->accessibleName(), QStringLiteral("Vorschau"));
        // the bottom row hangs from the client area that the frame leaves
        const int w = d->width();
        const int h = d->height();
        EXPECT_EQ(feld(d)->geometry(), QRect(85, h - 80, 400, 30));
        EXPECT_EQ(kind<QLabel>(d, "label_bildname")->buddy(), feld(d));
        EXPECT_EQ(knopf(d, "knopf_ok")->geometry(), QRect(10, h - 35, 150, 30));
        EXPECT_TRUE(knopf(d, "knopf_ok")->isDefault());
        EXPECT_EQ(knopf(d, "knopf_abbrechen")->geometry(), QRect(w - 160, h - 35, 150, 30));
        d->close();
    });
    EXPECT_EQ(erfragen(verlauf(600, 450), 1, 6.6666665f), QString());

    // the whole photo: the scale shown on the canvas; a tall output is reduced and moved to the top
    dann([](QWidget* d) {
        EXPECT_EQ(d->frameGeometry(), QRect(ueber_hauptfenster(QSize(640, 1020)).x(), 0, 640, 1020));
        // the room is the client height less 120
        const int platz_hoehe = d->height() - 120;
        const float fy = static_cast<float>(platz_hoehe / 1200.0);
        EXPECT_EQ(d->windowTitle(),
                  QStringLiteral("Unter welchem Namen soll der Ausschnitt gespeichert werden? 1.00000000 ") +
                      zahl_text(fy));
        EXPECT_EQ(label_text(d, "label_skalierung"), QStringLiteral("Skalierung: 25 %"));
        auto* hinweis = kind<QLabel>(d, "label_verkleinert");
        EXPECT_EQ(hinweis->text(), QStringLiteral("verkleinerte Vorschau"));
        EXPECT_EQ(hinweis->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        auto* vorschau = kind<Vorschau>(d, "vorschau");
        EXPECT_EQ(vorschau->geometry(),
                  QRect(10, 35, static_cast<int>(600 * static_cast<double>(fy)), platz_hoehe));
        // nearest neighbour: a shown pixel is the picture pixel under its centre
        const QImage gezeigt = vorschau->grab().toImage();
        const QRect ziel = vorschau->ziel();
        const Pixmap bild = verlauf(600, 1200);
        for (const QPoint p : {ziel.topLeft(), ziel.bottomRight(), ziel.center()}) {
            const int qx = (2 * (p.x() - ziel.x()) + 1) * 600 / (2 * ziel.width());
            const int qy = (2 * (p.y() - ziel.y()) + 1) * 1200 / (2 * ziel.height());
            const std::uint8_t* q = bild.zeile(qy) + 3 * qx;
            EXPECT_EQ(gezeigt.pixel(p) & 0xffffffu, qRgb(q[0], q[1], q[2]) & 0xffffffu)
                << p.x() << "," << p.y();
        }
        klicken(d, "knopf_abbrechen");
    });
    EXPECT_EQ(erfragen(verlauf(600, 1200), 0), QString());
}

// --- name-collision dialog

class KlaerenDialog : public ExportDialoge {};

TEST_F(KlaerenDialog, AndererNameNurFuerNeueNamen) {
    jpeg_ablegen(QStringLiteral("foto.jpg"), 600, 450);
    dann([](QWidget* d) {
        EXPECT_EQ(feld(d)->text(), QStringLiteral("foto"));
        EXPECT_FALSE(knopf(d, "knopf_anderer_name")->isEnabled());
        feld(d)->clear();
        QTest::keyClicks(feld(d), QStringLiteral("Foto"));
    });
    dann([](QWidget* d) {
        EXPECT_FALSE(knopf(d, "knopf_anderer_name")->isEnabled());
        QTest::keyClicks(feld(d), QStringLiteral("2"));
    });
    dann([](QWidget* d) {
        EXPECT_TRUE(knopf(d, "knopf_anderer_name")->isEnabled());
        QTest::keyClick(feld(d), Qt::Key_Backspace);
    });
    dann([](QWidget* d) {
        EXPECT_FALSE(knopf(d, "knopf_anderer_name")->isEnabled());
        feld(d)->clear();
        QTest::keyClicks(feld(d), QStringLiteral("ab"));
    });
    dann([](QWidget* d) {
        EXPECT_FALSE(knopf(d, "knopf_anderer_name")->isEnabled());
        QTest::keyClicks(feld(d), QStringLiteral("C "));
    });
    dann([](QWidget* d) { klicken(d, "knopf_anderer_name"); });
    const TAntwort antwort = namen_klaeren(QStringLiteral("foto.jpg"), verlauf(600, 450), 600, 450);
    EXPECT_EQ(antwort.name, QStringLiteral("abC "));
    EXPECT_EQ(antwort.ersetzen, 0);
}

TEST_F(KlaerenDialog, Antworten) {
    jpeg_ablegen(QStringLiteral("foto.jpg"), 600, 450);
    struct Fall {
        const char* name;
        Schritt schritt;
        QString antwort;
        int ersetzen;
    };
    const Fall faelle[] = {
        {"ersetzen", [](QWidget* d) { klicken(d, "knopf_ersetzen"); }, QStringLiteral("foto"), 1},
        {"abbrechen", [](QWidget* d) { klicken(d, "knopf_abbrechen"); }, QString(), 0},
        {"escape", [](QWidget* d) { QTest::keyClick(feld(d), Qt::Key_Escape); }, QString(), 0},
        {"schliessen", [](QWidget* d) { d->close(); }, QString(), 0},
        // the main window's close box ends the dialog like "Abbrechen"
        {"hauptfenster", [](QWidget*) { zustand.hauptfenster->close(); }, QString(), 0},
    };
    for (const Fall& f : faelle) {
        dann(f.schritt);
        const TAntwort antwort = namen_klaeren(QStringLiteral("foto.jpg"), verlauf(600, 450), 600, 450);
        EXPECT_EQ(antwort.name, f.antwort) << f.name;
        EXPECT_EQ(antwort.ersetzen, f.ersetzen) << f.name;
        EXPECT_TRUE(zustand.hauptfenster->isEnabled()) << f.name;
    }
}

TEST_F(KlaerenDialog, ErsetzenGibtDenNamenUnveraendertZurueck) {
    // a "\" is an ordinary character of a Linux file name
    jpeg_ablegen(QStringLiteral("a\\b.c.jpg"), 600, 450);
    dann([](QWidget* d) {
        EXPECT_EQ(label_text(d, "label_zielname"), QStringLiteral("a\\b.c"));
        klicken(d, "knopf_ersetzen");
    });
    const TAntwort antwort = namen_klaeren(QStringLiteral("a\\b.c.jpg"), verlauf(600, 450), 600, 450);
    EXPECT_EQ(antwort.name, QStringLiteral("a\\b.c"));
    EXPECT_EQ(antwort.ersetzen, 1);
    EXPECT_EQ(namen_normalisieren(antwort.name), QStringLiteral("a\\b.c.jpg"));
}

TEST_F(KlaerenDialog, EnterDruecktAnderenNamenUndHauptfensterBleibtBedienbar) {
    jpeg_ablegen(QStringLiteral("foto.jpg"), 600, 450);
    dann([](QWidget* d) {
        EXPECT_TRUE(zustand.hauptfenster->isEnabled());
        Ereignis fremd;
        fremd.art = EreignisArt::GadgetAktion;
        fremd.quelle = zustand.knopf_bild_speichern;
        ereignis_einreihen(fremd);
        // disabled: Enter does nothing
        QTest::keyClick(feld(d), Qt::Key_Return);
    });
    dann([](QWidget* d) {
        // the name is selected: End keeps it and puts the caret behind it
        QTest::keyClick(feld(d), Qt::Key_End);
        QTest::keyClicks(feld(d), QStringLiteral("2"));
    });
    dann([](QWidget* d) { QTest::keyClick(feld(d), Qt::Key_Enter); });
    const TAntwort antwort = namen_klaeren(QStringLiteral("foto.jpg"), verlauf(600, 450), 600, 450);
    EXPECT_EQ(antwort.name, QStringLiteral("foto2"));
    EXPECT_EQ(antwort.ersetzen, 0);
    EXPECT_EQ(ereignisse_wartend(), 0);
}

TEST_F(KlaerenDialog, NameImFokusLeertasteErsetztNichts) {
    jpeg_ablegen(QStringLiteral("foto.jpg"), 600, 450);
    dann([](QWidget* d) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return feld(d)->hasFocus(); }));
        EXPECT_EQ(feld(d)->selectedText(), QStringLiteral("foto"));
        // to whatever has the focus, as a key the user types
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Space);
    });
    dann([](QWidget* d) {
        EXPECT_EQ(feld(d)->text(), QStringLiteral(" "));
        EXPECT_FALSE(knopf(d, "knopf_anderer_name")->isEnabled());
        klicken(d, "knopf_abbrechen");
    });
    const TAntwort antwort = namen_klaeren(QStringLiteral("foto.jpg"), verlauf(600, 450), 600, 450);
    EXPECT_EQ(antwort.name, QString());
    EXPECT_EQ(antwort.ersetzen, 0);
}

TEST_F(KlaerenDialog, FensterUndGadgets) {
    jpeg_ablegen(QStringLiteral("foto.jpg"), 600, 450);
    const Pixmap neu = verlauf(600, 450);
    dann([&](QWidget* d) {
        EXPECT_EQ(d->frameGeometry(), QRect(ueber_hauptfenster(QSize(1240, 670)), QSize(1240, 670)));
        const int w = d->width();
        const int h = d->height();
        EXPECT_EQ(
            d->windowTitle(),
            QStringLiteral("Bildname bereits vorhanden (Max: 1880 x 860) alt: 1.00000000 neu: 1.00000000"));
        EXPECT_EQ(label_text(d, "label_alt_groesse"), QStringLiteral("600 x 450"));
        EXPECT_EQ(label_text(d, "label_neu_groesse"), QStringLiteral("600 x 450"));
        EXPECT_EQ(label_text(d, "label_zielname"), QStringLiteral("foto"));
        EXPECT_EQ(kind<QLabel>(d, "label_zielname")->palette().color(QPalette::WindowText),
                  QColor(255, 0, 0));
        EXPECT_EQ(kind<QLabel>(d, "label_vorhanden")->font(), *zustand.fett_schrift);
        EXPECT_EQ(knopf(d, "knopf_ersetzen")->geometry(), QRect(470, 8, 120, 30));
        EXPECT_EQ(kind<QLabel>(d, "label_neu")->geometry(), QRect(620, 5, 180, 30));
        EXPECT_EQ(kind<Vorschau>(d, "vorschau_alt")->geometry(), QRect(10, 80, 600, 450));
        EXPECT_EQ(kind<Vorschau>(d, "vorschau_neu")->geometry(), QRect(620, 80, 600, 450));
        EXPECT_EQ(kind<Vorschau>(d, "vorschau_neu")->accessibleName(), QStringLiteral("Neues Bild"));
        EXPECT_EQ(kind<Vorschau>(d, "vorschau_alt")->accessibleName(), QStringLiteral("Vorhandenes Bild"));
        EXPECT_EQ(feld(d)->geometry(), QRect(10, h - 45, 200, 30));
        EXPECT_EQ(feld(d)->accessibleName(), QStringLiteral("Neuer Name"));
        EXPECT_EQ(knopf(d, "knopf_anderer_name")->geometry(), QRect(220, h - 45, 240, 30));
        EXPECT_TRUE(knopf(d, "knopf_anderer_name")->isDefault());
        EXPECT_EQ(knopf(d, "knopf_abbrechen")->geometry(), QRect(w - 135, h - 45, 120, 30));
        // at scale 1 the new picture is shown pixel for pixel
        const QImage gezeigt = kind<Vorschau>(d, "vorschau_neu")->grab().toImage();
        for (const QPoint p : {QPoint(0, 0), QPoint(599, 449), QPoint(300, 200)}) {
            const std::uint8_t* q = neu.zeile(p.y()) + 3 * p.x();
            EXPECT_EQ(gezeigt.pixel(p) & 0xffffffu, qRgb(q[0], q[1], q[2]) & 0xffffffu)
                << p.x() << "," << p.y();
        }
        klicken(d, "knopf_abbrechen");
    });
    namen_klaeren(QStringLiteral("foto.jpg"), neu, 600, 450);
}

TEST_F(KlaerenDialog, HohesBildVerkleinertUndNachOben) {
    jpeg_ablegen(QStringLiteral("hoch.jpg"), 600, 1200);
    dann([](QWidget* d) {
        EXPECT_EQ(d->frameGeometry(), QRect(ueber_hauptfenster(QSize(1240, 1040)).x(), 0, 1240, 1040));
        EXPECT_EQ(
            d->windowTitle(),
            QStringLiteral("Bildname bereits vorhanden (Max: 1880 x 860) alt: 0.716666639 neu: 1.00000000"));
        EXPECT_EQ(kind<Vorschau>(d, "vorschau_alt")->geometry(), QRect(10, 80, 429, 859));
        EXPECT_EQ(kind<Vorschau>(d, "vorschau_neu")->geometry(), QRect(449, 80, 600, 450));
        EXPECT_EQ(knopf(d, "knopf_ersetzen")->geometry(), QRect(299, 8, 120, 30));
        EXPECT_EQ(feld(d)->geometry(), QRect(10, d->height() - 45, 200, 30));
        d->close();
    });
    namen_klaeren(QStringLiteral("hoch.jpg"), verlauf(600, 450), 600, 450);
}

TEST_F(KlaerenDialog, NichtLesbareDateiGibtNullMalNull) {
    ASSERT_TRUE(jpeg_hilfen::datei_schreiben(QStringLiteral("kaputt.jpg"), QByteArray("kein jpeg")));
    dann([](QWidget* d) {
        EXPECT_EQ(label_text(d, "label_alt_groesse"), QStringLiteral("0 x 0"));
        auto* alt = kind<Vorschau>(d, "vorschau_alt");
        EXPECT_EQ(alt->size(), QSize(0, 0));
        EXPECT_TRUE(alt->anzeige().isNull());
        EXPECT_EQ(kind<Vorschau>(d, "vorschau_neu")->geometry(), QRect(430, 80, 600, 450));
        EXPECT_EQ(d->frameGeometry().size(), QSize(1050, 670));
        klicken(d, "knopf_ersetzen");
    });
    const TAntwort antwort = namen_klaeren(QStringLiteral("kaputt.jpg"), verlauf(600, 450), 600, 450);
    EXPECT_EQ(antwort.name, QStringLiteral("kaputt"));
    EXPECT_EQ(antwort.ersetzen, 1);
}

} // namespace

namespace {

// --- a window manager's frame that differs from the one assumed, known only once the dialog shows

// A frame reported once the dialog shows, other than the one reckoned with, moves and resizes nothing: it
// may be a passing one of the window manager's map sequence, and the dialog would jump. Its gadgets stay
// where the client size puts them.
TEST_F(KlaerenDialog, SpaeterRahmenBewegtNichts) {
    const QMargins spaet(3, 24, 3, 6);
    auto melden = [&](QWidget* w) {
        auto* d = qobject_cast<DialogFenster*>(w);
        ASSERT_NE(d, nullptr);
        const QRect vorher = d->geometry();
        d->aussen_rahmen().rahmen_melden(spaet);
        EXPECT_EQ(d->geometry(), vorher);
        EXPECT_EQ(d->minimumSize(), d->maximumSize());
        EXPECT_EQ(kind<QWidget>(d, "panel")->geometry(), QRect(QPoint(0, 0), d->size()));
    };
    dann([&](QWidget* d) {
        melden(d);
        const int w = d->width();
        const int h = d->height();
        EXPECT_EQ(feld(d)->geometry(), QRect(85, h - 80, 400, 30));
        EXPECT_EQ(knopf(d, "knopf_abbrechen")->geometry(), QRect(w - 160, h - 35, 150, 30));
        klicken(d, "knopf_abbrechen");
    });
    EXPECT_EQ(erfragen(verlauf(600, 450)), QString());

    jpeg_ablegen(QStringLiteral("foto.jpg"), 600, 450);
    dann([&](QWidget* d) {
        melden(d);
        const int w = d->width();
        const int h = d->height();
        EXPECT_EQ(feld(d)->geometry(), QRect(10, h - 45, 200, 30));
        EXPECT_EQ(knopf(d, "knopf_abbrechen")->geometry(), QRect(w - 135, h - 45, 120, 30));
        klicken(d, "knopf_abbrechen");
    });
    EXPECT_EQ(namen_klaeren(QStringLiteral("foto.jpg"), verlauf(600, 450), 600, 450).name, QString());
}

} // namespace

namespace {

// --- the client area a window manager or compositor really gives a dialog

// Less room than asked for (a panel, a tiling layout): the preview, its label, the title and the bottom row
// are laid out for the client area the dialog has; more room again gives the unreduced preview back.
TEST_F(ExportDialoge, ErfragenFolgtDerClientGroesse) {
    const QString frage = QStringLiteral("Unter welchem Namen soll der Ausschnitt gespeichert werden?");
    auto pruefen = [&](QWidget* d, bool verkleinert) {
        const ErfragenVorschau v = erfragen_vorschau(600, 450, d->width(), d->height());
        EXPECT_EQ(v.verkleinert, verkleinert);
        EXPECT_EQ(kind<QWidget>(d, "panel")->geometry(), QRect(QPoint(0, 0), d->size()));
        EXPECT_EQ(kind<Vorschau>(d, "vorschau")->geometry(),
                  QRect(QPoint(10, 35), QSize(v.groesse.breite, v.groesse.hoehe)));
        EXPECT_EQ(label_text(d, "label_verkleinert"),
                  verkleinert ? QStringLiteral("verkleinerte Vorschau") : QString());
        EXPECT_EQ(d->windowTitle(), erfragen_titel(frage, v));
        EXPECT_EQ(feld(d)->geometry(), QRect(85, d->height() - 80, 400, 30));
        EXPECT_EQ(knopf(d, "knopf_ok")->geometry(), QRect(10, d->height() - 35, 150, 30));
        EXPECT_EQ(knopf(d, "knopf_abbrechen")->geometry(),
                  QRect(d->width() - 160, d->height() - 35, 150, 30));
    };
    dann([&](QWidget* d) {
        d->setFixedSize(620, 500);
        pruefen(d, true);
    });
    dann([&](QWidget* d) {
        d->setFixedSize(700, 640);
        pruefen(d, false);
        klicken(d, "knopf_abbrechen");
    });
    EXPECT_EQ(erfragen(verlauf(600, 450)), QString());
}

// The collision dialog given less room than its pictures need lays its columns and previews out for the room
// it has, and more room again gives the unreduced pictures back; the bottom row follows the client area.
TEST_F(KlaerenDialog, FolgtDerClientGroesse) {
    jpeg_ablegen(QStringLiteral("foto.jpg"), 600, 450);
    struct Fall {
        // the client area; empty: the one asked for
        QSize client;
        const char* titel;
        int spalte_links;
        QSize vorschau;
    };
    // 990 x 600 for a window that asked for about 1240 x 670: the pictures need 1220 of its width, so both
    // are scaled by (990 - 30) / 1200; its height still holds them
    const Fall faelle[] = {
        {{990, 600},
         "Bildname bereits vorhanden (Max: 960 x 860) alt: 0.800000012 neu: 0.800000012",
         480,
         {480, 360}},
        {{0, 0},
         "Bildname bereits vorhanden (Max: 1880 x 860) alt: 1.00000000 neu: 1.00000000",
         600,
         {600, 450}},
    };
    for (const Fall& f : faelle)
        dann([&](QWidget* w) {
            auto* d = qobject_cast<DialogFenster*>(w);
            ASSERT_NE(d, nullptr);
            const QSize client = f.client.isEmpty() ? d->aussen_rahmen().angefordert() : f.client;
            d->setFixedSize(client);
            EXPECT_EQ(d->windowTitle().toStdString(), f.titel);
            EXPECT_EQ(kind<QWidget>(d, "panel")->geometry(), QRect(QPoint(0, 0), client));
            EXPECT_EQ(kind<Vorschau>(d, "vorschau_alt")->geometry(), QRect(QPoint(10, 80), f.vorschau));
            EXPECT_EQ(kind<Vorschau>(d, "vorschau_neu")->geometry(),
                      QRect(QPoint(f.spalte_links + 20, 80), f.vorschau));
            EXPECT_EQ(kind<Vorschau>(d, "vorschau_neu")->anzeige().size(), f.vorschau);
            EXPECT_EQ(knopf(d, "knopf_ersetzen")->geometry(), QRect(f.spalte_links - 130, 8, 120, 30));
            EXPECT_EQ(kind<QLabel>(d, "label_neu")->geometry(), QRect(f.spalte_links + 20, 5, 180, 30));
            EXPECT_EQ(feld(d)->geometry(), QRect(10, client.height() - 45, 200, 30));
            EXPECT_EQ(knopf(d, "knopf_abbrechen")->geometry(),
                      QRect(client.width() - 135, client.height() - 45, 120, 30));
        });
    dann([](QWidget* d) { klicken(d, "knopf_abbrechen"); });
    EXPECT_EQ(namen_klaeren(QStringLiteral("foto.jpg"), verlauf(600, 450), 600, 450).name, QString());
}

// Records a dialog's size constraints and gadgets when it is first shown.
class BeimZeigen : public QObject {
  public:
    QSize groesse, minimum, maximum;
    QRect abbrechen;
    int gezeigt = 0;

  protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override {
        auto* d = qobject_cast<DialogFenster*>(objekt);
        if (!d || ereignis->type() != QEvent::Show) return false;
        ++gezeigt;
        groesse = d->size();
        minimum = d->minimumSize();
        maximum = d->maximumSize();
        if (auto* k = d->findChild<QPushButton*>(QStringLiteral("knopf_abbrechen")))
            abbrechen = k->geometry();
        return false;
    }
};

// Each dialog's size is fixed and every gadget placed before it is first shown: nothing about its size
// changes between the window system's first configure and the first frame, and the size stays so.
TEST_F(ExportDialoge, FesteGroesseUndGadgetsVorDemErstenZeigen) {
    jpeg_ablegen(QStringLiteral("foto.jpg"), 600, 450);
    BeimZeigen beobachter;
    qApp->installEventFilter(&beobachter);
    auto pruefen = [&](QWidget* d, QRect abbrechen) {
        EXPECT_EQ(beobachter.gezeigt, 1);
        EXPECT_EQ(beobachter.minimum, beobachter.groesse);
        EXPECT_EQ(beobachter.maximum, beobachter.groesse);
        EXPECT_EQ(d->size(), beobachter.groesse);
        EXPECT_EQ(beobachter.abbrechen, abbrechen);
        beobachter.gezeigt = 0;
        klicken(d, "knopf_abbrechen");
    };
    dann([&](QWidget* d) { pruefen(d, QRect(d->width() - 160, d->height() - 35, 150, 30)); });
    EXPECT_EQ(erfragen(verlauf(600, 450)), QString());
    dann([&](QWidget* d) { pruefen(d, QRect(d->width() - 135, d->height() - 45, 120, 30)); });
    EXPECT_EQ(namen_klaeren(QStringLiteral("foto.jpg"), verlauf(600, 450), 600, 450).name, QString());
    qApp->removeEventFilter(&beobachter);
}

// The keyboard is back in the field it was in before the dialog, although the main window was disabled
// meanwhile (which takes its focus away).
TEST_F(ExportDialoge, ErfragenGibtDenFokusZurueck) {
    zustand.hauptfenster->activateWindow();
    zustand.feld_max_breite->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == zustand.feld_max_breite; }));
    dann([](QWidget* d) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return feld(d)->hasFocus(); }));
        klicken(d, "knopf_abbrechen");
    });
    EXPECT_EQ(erfragen(verlauf(600, 450)), QString());
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == zustand.feld_max_breite; }));
    EXPECT_EQ(QApplication::activeWindow(), zustand.hauptfenster);
}

// Close requests sent in quick succession: the dialog takes the first, and the rest (like every other record
// of the dialog and its gadgets) go with its window, so none is left for the main loop.
TEST_F(ExportDialoge, ErfragenFuenfSchliessenEndenNurDenDialog) {
    dann([](QWidget* d) {
        for (int i = 0; i < 5; ++i) {
            Ereignis e;
            e.art = EreignisArt::FensterSchliessen;
            e.quelle = d;
            ereignis_einreihen(e);
        }
        Ereignis knopf_druck;
        knopf_druck.art = EreignisArt::GadgetAktion;
        knopf_druck.quelle = knopf(d, "knopf_ok");
        ereignis_einreihen(knopf_druck);
    });
    EXPECT_EQ(erfragen(verlauf(600, 450)), QString());
    EXPECT_EQ(ereignisse_wartend(), 0);
    EXPECT_TRUE(zustand.hauptfenster->isEnabled());
}
} // namespace
