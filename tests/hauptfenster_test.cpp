// The main window as the start-up builds it on a 1920 x 1080 screen.

#include "app/anordnung.h"
#include "platform/fenster.h"
#include "platform/gadgets.h"
#include "platform/leinwand.h"
#include "programm_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <utility>

namespace {

// Checks the finished main window through the global zustand: where its widgets lie, what they
// show, and which records user actions leave in the event queue. The fixture has the window ready
// before a test body runs; tests that need other options or want to watch the start itself call
// starten again and then read the pointers in zustand anew. Clicks, menu choices, closing and
// dropping are not judged by their final effect but by the Ereignis records fetched with
// ereignis_holen. Because that queue is shared, tests that go through several cases empty it in
// between, so that a record can be matched to the action that caused it.
class Hauptfenster : public MitProgramm {};

// What one input field should look like: name is the Qt object name it is looked up by, rechteck
// is relative to the main panel, and aktiv is the enabled state.
struct Platz {
    const char* name;
    QRect rechteck;
    bool aktiv;
    const char* text;
};

TEST_F(Hauptfenster, WerkzeugzeileAnIhremPlatz) {
    const Platz plaetze[] = {
        {"feld_max_breite", {95, 5, 45, 25}, true, "600"}, {"feld_max_hoehe", {275, 5, 45, 25}, true, "600"},
        {"feld_x", {410, 5, 45, 25}, false, ""},           {"feld_y", {485, 5, 45, 25}, false, ""},
        {"feld_breite", {590, 5, 45, 25}, false, ""},      {"feld_hoehe", {695, 5, 45, 25}, false, ""},
        {"feld_verhaeltnis", {950, 5, 45, 25}, true, ""},
    };
    for (const auto& p : plaetze) {
        auto* feld = zustand.hauptpanel->findChild<QLineEdit*>(QString::fromLatin1(p.name));
        // ASSERT rather than EXPECT, because the lines below dereference the field; a renamed
        // object name ends the test here instead of crashing it.
        ASSERT_NE(feld, nullptr) << p.name;
        EXPECT_EQ(feld->geometry(), p.rechteck) << p.name;
        EXPECT_EQ(feld->isEnabled(), p.aktiv) << p.name;
        EXPECT_EQ(feld->text(), QString::fromLatin1(p.text)) << p.name;
    }
    EXPECT_EQ(zustand.box_proportion->geometry(), QRect(865, 5, 80, 25));
    EXPECT_EQ(zustand.knopf_querformat->geometry(), QRect(1010, 5, 100, 25));
    EXPECT_EQ(zustand.statuszeile->geometry(), QRect(1200, 5, 300, 25));
    EXPECT_EQ(zustand.statuszeile->text(), "");
}

TEST_F(Hauptfenster, BeschriftungenMitIhrenFeldern) {
    struct Beschriftung {
        const char* text;
        QRect rechteck;
        const char* feld;
    };
    // Rows stand in the order in which the labels are children of the panel, since they are
    // compared by index. A null feld marks a label whose buddy is not checked, such as the unit
    // behind a number. A label ends 5 pixels before its field: "Max-Breite:" covers x 10 to 89 and
    // feld_max_breite starts at 95.
    const Beschriftung erwartet[] = {
        {"Max-Breite:", {10, 5, 80, 25}, "feld_max_breite"},
        {"Pixel", {145, 5, 30, 25}, nullptr},
        {"Max-Höhe:", {190, 5, 80, 25}, "feld_max_hoehe"},
        {"Pixel", {325, 5, 30, 25}, nullptr},
        {"x:", {390, 5, 15, 25}, "feld_x"},
        {"y:", {465, 5, 15, 25}, "feld_y"},
        {"Breite:", {540, 5, 45, 25}, "feld_breite"},
        {"Höhe:", {645, 5, 45, 25}, "feld_hoehe"},
        {"Proportionen:", {760, 5, 100, 25}, "box_proportion"},
    };
    QList<QLabel*> labels;
    for (QLabel* l : zustand.hauptpanel->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l != zustand.statuszeile) labels << l;
    // Must hold before the loop, which uses the label index to read the table.
    ASSERT_EQ(labels.size(), static_cast<qsizetype>(std::size(erwartet)));
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const auto& e = erwartet[i];
        EXPECT_EQ(labels[i]->text(), QString::fromUtf8(e.text));
        EXPECT_EQ(labels[i]->geometry(), e.rechteck) << e.text;
        EXPECT_TRUE(labels[i]->accessibleName().isEmpty()) << e.text;
        if (e.feld) {
            ASSERT_NE(labels[i]->buddy(), nullptr) << e.text;
            EXPECT_EQ(labels[i]->buddy()->objectName(), QString::fromLatin1(e.feld));
        }
    }
    // This field has no label in the table above to name it for a screen reader, so it carries an
    // accessible name of its own, as the canvas does.
    EXPECT_EQ(zustand.feld_verhaeltnis->accessibleName(), "Verhältnis");
    EXPECT_EQ(zustand.leinwand->accessibleName(), "Leinwand");
    EXPECT_EQ(zustand.statuszeile->accessibleDescription(), "Statuszeile");
}

TEST_F(Hauptfenster, FensterLeinwandUndKnopfzeile) {
    EXPECT_EQ(zustand.hauptfenster->frameGeometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(zustand.hauptfenster->frameGeometry().size(), QSize(1920, 1080));
    EXPECT_EQ(zustand.hauptfenster->windowTitle(), "Kadrino");
    EXPECT_EQ(zustand.anwendungstitel, "Kadrino 0.2");
    const int w = zustand.hauptpanel->width();
    const int h = zustand.hauptpanel->height();
    EXPECT_EQ(w, zustand.hauptfenster->width());
    EXPECT_EQ(h, zustand.hauptfenster->height() - zustand.hauptfenster->menuBar()->height());
    // The canvas leaves 20 pixels at each side, 40 above and 95 below. A panel of 1920 x 1059
    // gives a canvas of 1880 x 924 that ends at y 964, 15 pixels above the button row at 979.
    EXPECT_EQ(zustand.leinwand->geometry(), QRect(20, 40, w - 40, h - 135));
    EXPECT_EQ(zustand.leinwand->flaeche().size(), zustand.leinwand->size());
    EXPECT_EQ(zustand.knopf_bild_speichern->geometry(), QRect(10, h - 80, 280, 30));
    EXPECT_EQ(zustand.knopf_auswahl_speichern->geometry(), QRect(320, h - 80, 280, 30));
    // Placed from the right edge, unlike the two save buttons: at a panel width of 1920 it starts
    // at 1630 and ends 10 pixels before the edge.
    EXPECT_EQ(zustand.knopf_beenden->geometry(), QRect(w - 290, h - 80, 280, 30));
    EXPECT_EQ(zustand.knopf_bild_speichern->text(), "Komplettes Bild speichern ...");
    EXPECT_EQ(zustand.knopf_auswahl_speichern->text(), "Auswahl speichern ...");
    EXPECT_EQ(zustand.knopf_beenden->text(), "Programm beenden");
    EXPECT_FALSE(zustand.knopf_bild_speichern->isEnabled());
    EXPECT_FALSE(zustand.knopf_auswahl_speichern->isEnabled());
    EXPECT_TRUE(zustand.knopf_beenden->isEnabled());
    EXPECT_TRUE(zustand.fett_schrift->bold());
    EXPECT_EQ(zustand.fett_schrift->pointSize(), 12);
    const TFarbe& r = zustand.rahmenfarbe;
    EXPECT_EQ(QColor(r.rot_anteil, r.gruen_anteil, r.blau_anteil), QColor(Qt::white));
}

// The canvas is drawn before the window is first shown: the first frame is the finished one, and no second
// frame waits for the main loop (on Wayland it could come with the compositor's first size, and be shown
// after it at the old size).
TEST_F(Hauptfenster, LeinwandVorDemErstenZeigenGezeichnet) {
    EXPECT_FALSE(zustand.leinwand->veraltet());
    const QImage& flaeche = std::as_const(*zustand.leinwand).flaeche();
    // Guards the pixel loop: the surface must have the canvas's size before fixed coordinates are
    // read from it.
    ASSERT_EQ(flaeche.size(), zustand.leinwand->size());
    // the start-up text from (50, 50) on
    int dunkel = 0;
    // Counts dark pixels in a strip of 550 x 50 instead of comparing glyphs, so the font and its
    // smoothing may differ between machines. A blank light surface would give 0.
    for (int y = 50; y < 100; ++y)
        for (int x = 50; x < 600; ++x)
            dunkel += qGray(flaeche.pixel(x, y)) < 128;
    EXPECT_GT(dunkel, 100);
}

// What the main window holds when it is first shown.
class BeimErstenZeigen : public QObject {
  public:
    // -1 means that no show has been seen yet; it also makes the filter keep the first show only.
    // If the window is never seen showing, the value stays -1 and the test's comparison with 3
    // fails.
    int menues = -1;
    QSize minimum;
    QRect menueleiste, panel, leinwand, beenden;

  protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override {
        // Installed on the application, the filter sees the events of other objects as well. The
        // window is looked up in zustand at the time of the event, because starten may put a new
        // one there after the filter was installed. Returning false lets the event go on to its
        // receiver.
        if (objekt != zustand.hauptfenster || ereignis->type() != QEvent::Show || menues >= 0) return false;
        HauptFenster* f = zustand.hauptfenster;
        menues = static_cast<int>(f->menuBar()->actions().size());
        minimum = f->minimumSize();
        menueleiste = f->menuBar()->geometry();
        panel = zustand.hauptpanel->geometry();
        leinwand = zustand.leinwand->geometry();
        beenden = zustand.knopf_beenden->geometry();
        return false;
    }
};

// The menus, the window's minimum size and the layout below the real menu bar are in place before the window
// is first shown: on Wayland a menu bar arriving after the first configure changes the minimum size before
// the first frame, which compositors refuse. Nothing of it changes once the window shows.
TEST_F(Hauptfenster, MenueUndAnordnungVorDemErstenZeigen) {
    BeimErstenZeigen beobachter;
    // The fixture's own window has already been shown, so the filter goes in first and starten
    // then runs the start-up again under its eyes.
    qApp->installEventFilter(&beobachter);
    starten({});
    qApp->removeEventFilter(&beobachter);
    // Fetched only after starten, which may have replaced the window.
    HauptFenster* f = zustand.hauptfenster;
    EXPECT_EQ(beobachter.menues, 3);
    EXPECT_GT(beobachter.menueleiste.height(), 0);
    // QRect::bottom() is the last row inside the rectangle, hence the + 1: a bar of height 21 at y
    // 0 has bottom 20, and the panel starts at 21.
    EXPECT_EQ(beobachter.panel, QRect(0, beobachter.menueleiste.bottom() + 1, f->width(),
                                      f->height() - beobachter.menueleiste.height()));
    const HauptAnordnung a = hauptfenster_anordnung(beobachter.panel.width(), beobachter.panel.height());
    EXPECT_EQ(beobachter.leinwand, a.leinwand);
    EXPECT_EQ(beobachter.beenden, a.beenden);
    // From here on the present state is compared with the one noted at the show event, so a late
    // change of size or layout is noticed.
    EXPECT_EQ(f->minimumSize(), beobachter.minimum);
    EXPECT_EQ(f->menuBar()->geometry(), beobachter.menueleiste);
    EXPECT_EQ(zustand.hauptpanel->geometry(), beobachter.panel);
    EXPECT_EQ(zustand.leinwand->geometry(), beobachter.leinwand);
}

// The layout follows the panel's own size, whoever changed it: a menu bar that goes or comes back changes
// the panel, not the window.
TEST_F(Hauptfenster, AnordnungFolgtDerMenueleiste) {
    HauptFenster* f = zustand.hauptfenster;
    const QSize fenster = f->size();
    // Hidden first, then shown again, so the second pass also proves the way back and leaves the
    // window as it was found.
    for (const bool sichtbar : {false, true}) {
        f->menuBar()->setVisible(sichtbar);
        // Qt lays out a window again through posted events; without running them the panel would
        // still have its old geometry.
        QCoreApplication::processEvents();
        ASSERT_EQ(f->size(), fenster);
        // A hidden menu bar may still report its last height, so 0 is set by hand for that case.
        const int oben = sichtbar ? f->menuBar()->height() : 0;
        ASSERT_EQ(zustand.hauptpanel->geometry(), QRect(0, oben, fenster.width(), fenster.height() - oben));
        const HauptAnordnung a = hauptfenster_anordnung(fenster.width(), fenster.height() - oben);
        EXPECT_EQ(zustand.leinwand->geometry(), a.leinwand) << sichtbar;
        EXPECT_EQ(zustand.knopf_bild_speichern->geometry(), a.bild_speichern) << sichtbar;
        EXPECT_EQ(zustand.knopf_beenden->geometry(), a.beenden) << sichtbar;
    }
}

// A window manager's frame known before the window is mapped: the outer frame stays where it was wanted,
// and the client area is what the frame leaves of it.
TEST_F(Hauptfenster, RahmenVorDemZeigenBestimmtDenClient) {
    HauptFenster fenster;
    // A window of its own that is never shown, so the frame counts as reported before mapping.
    fenster.aussen_rahmen().setzen(QRect(0, 0, 1920, 1080), QMargins());
    fenster.aussen_rahmen().rahmen_melden(QMargins(1, 20, 1, 5));
    // geometry() is the client area without the frame: it starts at (1, 20), and 1920 - 1 - 1 =
    // 1918 by 1080 - 20 - 5 = 1055 remain.
    EXPECT_EQ(fenster.geometry(), QRect(1, 20, 1918, 1055));
}

// Once the window is mapped, a frame other than the one reckoned with moves and resizes nothing: it may be
// a passing one of the window manager's map sequence, and the window would jump. The layout stays.
TEST_F(Hauptfenster, RahmenNachDemZeigenBewegtNichts) {
    HauptFenster* fenster = zustand.hauptfenster;
    const QRect vorher = fenster->geometry();
    const QRect leinwand = zustand.leinwand->geometry();
    fenster->aussen_rahmen().rahmen_melden(QMargins(1, 20, 1, 5));
    EXPECT_EQ(fenster->geometry(), vorher);
    EXPECT_EQ(zustand.leinwand->geometry(), leinwand);
}

// A maximised window is the user's: a frame reported then changes nothing.
TEST_F(Hauptfenster, MaximiertesFensterBleibtWieEsIst) {
    HauptFenster* fenster = zustand.hauptfenster;
    fenster->setWindowState(Qt::WindowMaximized);
    // Read after the change to maximised, so that only the effect of the reported frame is
    // measured.
    const QRect vorher = fenster->geometry();
    const QRect knopf = zustand.knopf_beenden->geometry();
    fenster->aussen_rahmen().rahmen_melden(QMargins(4, 30, 4, 4));
    EXPECT_EQ(fenster->geometry(), vorher);
    EXPECT_EQ(zustand.knopf_beenden->geometry(), knopf);
}

TEST_F(Hauptfenster, OptionenErscheinenInDenFeldern) {
    starten({QStringLiteral("breite=800"), QStringLiteral("höhe=450"), QStringLiteral("proportion=16:9"),
             QStringLiteral("quer=0")});
    EXPECT_EQ(zustand.feld_max_breite->text(), "800");
    EXPECT_EQ(zustand.feld_max_hoehe->text(), "450");
    EXPECT_EQ(zustand.box_proportion->currentText(), "16:9");
    EXPECT_EQ(zustand.knopf_querformat->zustand(), 0);
    // Choosing 16:9 by option selects the entry but leaves the ratio in zustand at 0.
    EXPECT_EQ(zustand.verhaeltnis, 0.0f);
}

TEST_F(Hauptfenster, ProportionsboxWaehltNurGleichenEintrag) {
    QStringList eintraege;
    for (int i = 0; i < zustand.box_proportion->count(); ++i)
        eintraege << zustand.box_proportion->itemText(i);
    // After "Frei" the entries run from the widest ratio to the square, 16:9 (about 1.78) standing
    // between 2:1 and 1.618:1. The order matters to code that selects by index, as the next test
    // does with 1 for "2.5:1".
    EXPECT_EQ(eintraege, QStringList({"Frei", "2.5:1", "2:1", "16:9", "1.618:1", "3:2", "1.414:1", "4:3",
                                      "5:4", "1:1"}));
    EXPECT_EQ(zustand.box_proportion->currentText(), "Frei");
    EXPECT_FALSE(zustand.box_proportion->isEditable());
    // Entries are matched by their exact text: a lower-case "frei" or a slash instead of the colon
    // finds none, and the box is left without a selection rather than falling back to the first
    // entry.
    for (const char* option : {"proportion=frei", "proportion=16/9"}) {
        starten({QString::fromLatin1(option)});
        EXPECT_EQ(zustand.box_proportion->currentIndex(), -1) << option;
    }
}

TEST_F(Hauptfenster, ProportionsboxMeldetNurEinenAnderenEintrag) {
    starten({QStringLiteral("proportion=16:9")});
    QComboBox* box = zustand.box_proportion;
    // Qt emits activated when the user picks an entry, even the one already chosen, so the signal
    // is sent by hand here. Picking 16:9 again must leave no record.
    emit box->activated(box->currentIndex());
    EXPECT_EQ(ereignisse_wartend(), 0);
    // setCurrentIndex does not emit activated, so the two lines together stand for one choice by
    // the user.
    box->setCurrentIndex(1);
    emit box->activated(1);
    Ereignis e;
    ASSERT_TRUE(ereignis_holen(e));
    EXPECT_EQ(e.art, EreignisArt::GadgetAktion);
    EXPECT_EQ(e.quelle, box);
    // The same entry once more: the change to index 1 has been reported already, so the queue
    // stays empty.
    emit box->activated(1);
    EXPECT_EQ(ereignisse_wartend(), 0);
}

TEST_F(Hauptfenster, QuerformatKlickRegel) {
    struct Fall {
        const char* option;
        int vorher;
        int nach_klick;
        int nach_zweitem;
    };
    // Any state but 1 goes to 1 on a click, and 1 goes to 0. The third state -1 can therefore come
    // from the option but not from clicking: -1, then 1, then 0. An option of 2 shows as 1.
    const Fall faelle[] = {
        {"quer=1", 1, 0, 1}, {"quer=0", 0, 1, 0}, {"quer=-1", -1, 1, 0}, {"quer=2", 1, 0, 1}};
    for (const auto& f : faelle) {
        starten({QString::fromLatin1(f.option)});
        DreiZustandsBox* box = zustand.knopf_querformat;
        EXPECT_EQ(box->zustand(), f.vorher) << f.option;
        box->click();
        EXPECT_EQ(box->zustand(), f.nach_klick) << f.option;
        box->click();
        EXPECT_EQ(box->zustand(), f.nach_zweitem) << f.option;
        EXPECT_EQ(ereignisse_wartend(), 2) << f.option;
        // Without this the two records of this case could be counted again in the next one.
        ereignisse_verwerfen();
    }
}

TEST_F(Hauptfenster, MenueMitTextenTagsUndKuerzeln) {
    struct Eintrag {
        const char* text;
        const char* kuerzel;
        int tag;
    };
    struct Menue {
        const char* titel;
        // A pointer to member, so that one loop can reach the three menus in TMenue by table row.
        // A tag of 0 in an entry marks a separator, whose text and shortcut are empty.
        QMenu* TMenue::*feld;
        std::vector<Eintrag> eintraege;
    };
    const Menue menues[] = {
        {"&Datei", &TMenue::m_files, {{"Öffnen", "Ctrl+O", 101}, {"", "", 0}, {"Beenden", "Ctrl+F4", 109}}},
        {"&Einstellungen", &TMenue::m_einst, {{"Rahmen&farbe", "Ctrl+F", 201}}},
        {"&Hilfe",
         &TMenue::m_help,
         {{"&Hilfe anzeigen", "F1", 601}, {"", "", 0}, {"Über Kadrino", "Ctrl+I", 619}}},
    };
    const QList<QAction*> oben = zustand.hauptfenster->menuBar()->actions();
    // The loop below indexes the menu bar's actions up to 2, so a missing menu has to end the test
    // here.
    ASSERT_EQ(oben.size(), 3);
    for (int m = 0; m < 3; ++m) {
        QMenu* menue = (*zustand.menue).*menues[m].feld;
        ASSERT_NE(menue, nullptr);
        EXPECT_EQ(oben[m]->menu(), menue);
        EXPECT_EQ(menue->title(), QString::fromUtf8(menues[m].titel));
        const QList<QAction*> aktionen = menue->actions();
        ASSERT_EQ(aktionen.size(), static_cast<qsizetype>(menues[m].eintraege.size()));
        for (qsizetype i = 0; i < aktionen.size(); ++i) {
            const Eintrag& e = menues[m].eintraege[static_cast<std::size_t>(i)];
            EXPECT_EQ(aktionen[i]->isSeparator(), e.tag == 0);
            EXPECT_EQ(aktionen[i]->text(), QString::fromUtf8(e.text));
            // PortableText gives the same spelling on all platforms and in all languages, "Ctrl+O"
            // for example, so it can be compared with the fixed strings.
            EXPECT_EQ(aktionen[i]->shortcut().toString(QKeySequence::PortableText),
                      QString::fromLatin1(e.kuerzel));
            if (e.tag == 0) continue;
            // Emptied right before the trigger, so the record fetched next belongs to this action
            // and its daten can be compared with the tag.
            ereignisse_verwerfen();
            aktionen[i]->trigger();
            Ereignis ereignis;
            ASSERT_TRUE(ereignis_holen(ereignis)) << e.text;
            EXPECT_EQ(ereignis.art, EreignisArt::MenueAktion);
            EXPECT_EQ(ereignis.daten, e.tag);
        }
    }
    ereignisse_verwerfen();
}

TEST_F(Hauptfenster, FensterSchliessenWirdGemeldetNichtAusgefuehrt) {
    zustand.hauptfenster->close();
    // Still visible after close(): the close event was refused, and the decision is left to
    // whoever handles the record.
    EXPECT_TRUE(zustand.hauptfenster->isVisible());
    Ereignis e;
    ASSERT_TRUE(ereignis_holen(e));
    EXPECT_EQ(e.art, EreignisArt::FensterSchliessen);
}

TEST_F(Hauptfenster, AbgelegteDateienEinzelnInReihenfolge) {
    QMimeData daten;
    // A web address stands between two local files to show that it is skipped without stopping the
    // rest. The second path has a space and an upper-case suffix, and both must arrive unchanged.
    daten.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.jpg")),
                   QUrl(QStringLiteral("https://x.org/b.jpg")),
                   QUrl::fromLocalFile(QStringLiteral("/tmp/c d.JPG"))});
    QDragEnterEvent hinein(QPoint(100, 100), Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(zustand.hauptfenster, &hinein);
    // In a real drag Qt delivers a drop only where the entering drag was accepted; here both
    // events are sent by hand, so acceptance is checked on its own.
    ASSERT_TRUE(hinein.isAccepted());
    QDropEvent ablage(QPointF(100, 100), Qt::CopyAction, &daten, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(zustand.hauptfenster, &ablage);
    Ereignis e;
    ASSERT_TRUE(ereignis_holen(e));
    EXPECT_EQ(e.art, EreignisArt::FensterAnnahme);
    EXPECT_EQ(e.text, "/tmp/a.jpg");
    // One drop leaves one record per local file, so the second fetch already gives the third URL.
    ASSERT_TRUE(ereignis_holen(e));
    EXPECT_EQ(e.text, "/tmp/c d.JPG");
    EXPECT_EQ(ereignisse_wartend(), 0);
}

} // namespace
