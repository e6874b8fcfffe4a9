// The file-open dialog lists files ending in jpg in any letter case, and nothing else; the message box
// is modal and stays above every other window.

#include "nahtstellen.h"
#include "platform/dialoge.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// Runs both dialog kinds as real Qt widgets and reads back what they present. The first test fills
// a temporary folder, lets datei_dialog_einrichten configure a QFileDialog and polls the dialog's
// own file model while pumping events. The second calls zeigen once per severity: a timer started
// beforehand fires inside the event loop that nachricht runs, copies the box's properties into a
// GezeigteMeldung and clicks the button, which lets nachricht return. The checks then work on that
// copy, so the timer must be running before the box opens.
TEST(DateiDialog, ZeigtNurJpgInJederSchreibweise) {
    QTemporaryDir ordner;
    for (const char* name : {"a.jpg", "B.JPG", "c.Jpg", "d.jpeg", "e.png", "fjpg"}) {
        QFile f(ordner.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFileDialog dialog(nullptr, QStringLiteral("Test"));
    datei_dialog_einrichten(dialog, QStringLiteral("Bild-Dateien"), QStringLiteral("jpg"));
    dialog.setDirectory(ordner.path());
    EXPECT_EQ(dialog.nameFilters(), QStringList{"Bild-Dateien (*.jpg)"});
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    auto* modell = dialog.findChild<QFileSystemModel*>();
    ASSERT_NE(modell, nullptr);
    QStringList sichtbar;
    const QDeadlineTimer frist(20000);
    // QFileSystemModel gathers its entries in the background, so the names turn up only after
    // events have been processed. The deadline of 20 s ends the wait if three names do not arrive.
    while (!frist.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const QModelIndex wurzel = modell->index(ordner.path());
        if (modell->canFetchMore(wurzel)) modell->fetchMore(wurzel);
        sichtbar.clear();
        for (int i = 0; i < modell->rowCount(wurzel); ++i)
            sichtbar << modell->index(i, 0, wurzel).data().toString();
        // Plain string order puts capitals before small letters, hence "B.JPG" ahead of "a.jpg" in
        // the expected list.
        sichtbar.sort();
        if (sichtbar.size() >= 3) break;
    }
    EXPECT_EQ(sichtbar, QStringList({"B.JPG", "a.jpg", "c.Jpg"}));
}

// What a message box showed while it was open.
struct GezeigteMeldung {
    // Stays false if the timer never found a box; the other fields would then hold just their
    // defaults.
    bool gesehen = false;
    bool oben = false;
    bool oben_am_fenster = false;
    Qt::WindowModality modal = Qt::NonModal;
    QMessageBox::Icon symbol = QMessageBox::NoIcon;
    QString titel;
    QString text;
    QStringList knoepfe;
};

// Shows a message box through the system dialogs and presses its button once it is open.
GezeigteMeldung zeigen(bool ernst) {
    GezeigteMeldung m;
    QTimer wache;
    QObject::connect(&wache, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Before the box is up this tick does nothing and the next one tries again. Past this
        // check the box is shown, so windowHandle() below has a native window to return.
        if (!box || !box->isVisible()) return;
        wache.stop();
        m.gesehen = true;
        m.oben = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        m.oben_am_fenster = box->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint);
        m.modal = box->windowModality();
        m.symbol = box->icon();
        m.titel = box->windowTitle();
        m.text = box->text();
        for (QAbstractButton* knopf : box->buttons())
            m.knoepfe << knopf->text();
        box->buttons().constFirst()->click();
    });
    // An interval of 0 fires whenever the event loop has nothing else to do, including the nested
    // loop of the box.
    wache.start(0);
    system_dialoge().nachricht(QStringLiteral("Kadrino 0.2"), QStringLiteral("Name noch zu kurz"), ernst);
    return m;
}

TEST(Meldung, ModalUndUeberAllenFenstern) {
    const struct {
        bool ernst;
        QMessageBox::Icon symbol;
    } faelle[] = {{false, QMessageBox::Information}, {true, QMessageBox::Warning}};
    nahtstellen.dialoge = nullptr;
    for (const auto& fall : faelle) {
        const GezeigteMeldung m = zeigen(fall.ernst);
        ASSERT_TRUE(m.gesehen) << fall.ernst;
        // the hint must reach the native window, where the window manager reads it
        EXPECT_TRUE(m.oben) << fall.ernst;
        EXPECT_TRUE(m.oben_am_fenster) << fall.ernst;
        EXPECT_EQ(m.modal, Qt::ApplicationModal) << fall.ernst;
        EXPECT_EQ(m.symbol, fall.symbol) << fall.ernst;
        EXPECT_EQ(m.titel, QStringLiteral("Kadrino 0.2"));
        EXPECT_EQ(m.text, QStringLiteral("Name noch zu kurz"));
        EXPECT_EQ(m.knoepfe, QStringList{QStringLiteral("OK")});
    }
}

} // namespace
