// The write step of a save: the bytes replace the file atomically, and files survive every failure.

#include "export/datei_ersetzen.h"
#include "grenzprobe.h"
#include "jpeg_hilfen.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>

using namespace jpeg_hilfen;

namespace {

// The final listing must hold ziel.jpg alone, so a temporary file left beside it fails the test;
// this also needs a working directory that starts out empty.
TEST(DateiErsetzen, DateiWirdErsetzt) {
    ASSERT_TRUE(datei_schreiben("ziel.jpg", "alter Inhalt"));
    // 18 bytes: two marker bytes, 14 characters of text with its blanks, two marker bytes.
    const QByteArray neu("\xff\xd8 neuer Inhalt \xff\xd9", 18);
    ASSERT_TRUE(datei_ersetzen("ziel.jpg", neu));
    EXPECT_EQ(datei_lesen("ziel.jpg"), neu);
    EXPECT_EQ(QDir(".").entryList(QDir::Files), QStringList{"ziel.jpg"});
}

// The last listing includes directories, so it would also show a folder "gibt" created on the way
// or a leftover temporary file.
TEST(DateiErsetzen, VerzeichnisOderFehlenderOrdnerScheitern) {
    ASSERT_TRUE(QDir().mkdir("ordner.jpg"));
    EXPECT_FALSE(datei_ersetzen("ordner.jpg", "daten"));
    EXPECT_TRUE(QFileInfo("ordner.jpg").isDir());
    EXPECT_FALSE(datei_ersetzen("gibt/es/nicht.jpg", "daten"));
    EXPECT_EQ(QDir(".").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"ordner.jpg"});
}

// A file size limit holds for a whole process and SIGXFSZ ends it by default, so each case writes
// in a helper process. A killed helper is expected to report code -1 and the signal; its "bleibt"
// is never compared.
TEST(DateiErsetzen, DateigroessenGrenzeIstEinFehlschlagImEigenenProzess) {
    struct Fall {
        const char* was;
        const char* grenze;
        bool signal_beachten;
        int code;
        int signal;
        QStringList bleibt;
    };
    // the helper's noise picture takes far more than 4096 bytes
    const Fall faelle[] = {
        {"Platz genug", "10000000", false, 0, 0, {"ziel.jpg"}},
        {"Grenze erreicht", "4096", false, 1, 0, {}},
        {"Grenze erreicht, SIGXFSZ nicht ignoriert", "4096", true, -1, SIGXFSZ, {}},
    };
    for (const auto& f : faelle) {
        // A new directory for each case keeps the leftovers of a killed writer out of the next
        // listing.
        QTemporaryDir ordner;
        const QString ziel = ordner.filePath(QStringLiteral("ziel.jpg"));
        QStringList argumente{QStringLiteral("schreiben"), ziel, QLatin1String(f.grenze)};
        if (f.signal_beachten) argumente << QStringLiteral("beachten");
        const grenzprobe::Ende ende = grenzprobe::starten(argumente);
        EXPECT_EQ(ende.code, f.code) << f.was;
        EXPECT_EQ(ende.signal, f.signal) << f.was;
        if (f.signal)
            continue; // a killed writer may leave its temporary file: the reason to ignore the signal
        EXPECT_EQ(QDir(ordner.path()).entryList(QDir::Files), f.bleibt) << f.was;
        if (f.code == 0) {
            // An image that fails to load has size 0 x 0, so this also catches an undecodable
            // file.
            EXPECT_EQ(QImage(ziel).size(), QSize(300, 200)) << f.was;
        }
    }
}

} // namespace
