// Where saved pictures go: beside the program in a build tree, the pictures folder once installed.

#include "app/start.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The tests check the choice of the directory for saved pictures in three layers. The bare
// decision is made from given facts without touching the disk, the test for an installed program
// looks at small directory trees, and the whole choice runs with HOME pointing into a temporary
// directory. That last step keeps the user's real folders out of the tests and shows whether a
// folder was created.
struct AblageFall {
    const char* lage;
    bool installiert;
    bool beschreibbar;
    const char* bilderordner;
    const char* erwartet;
};

TEST(Arbeitsverzeichnis, AblageNachLage) {
    // The program's own directory is chosen only if it is writable and the program is not
    // installed. In all other cases the pictures folder is taken, or the home directory if there
    // is none. The writable installed case shows that write permission alone does not decide.
    const AblageFall faelle[] = {
        {"Bauverzeichnis", false, true, "/home/u/Bilder", "/prg/bin"},
        {"Bauverzeichnis schreibgeschützt", false, false, "/home/u/Bilder", "/home/u/Bilder"},
        {"installiert, als root schreibbar", true, true, "/home/u/Bilder", "/home/u/Bilder"},
        {"installiert, schreibgeschützt", true, false, "/home/u/Bilder", "/home/u/Bilder"},
        {"installiert, kein Bilderordner", true, true, "", "/home/u"},
        {"schreibgeschützt, kein Bilderordner", false, false, "", "/home/u"},
    };
    for (const AblageFall& f : faelle) {
        // All facts are passed in as values, so these paths need not exist.
        const Ablagelage lage{QStringLiteral("/prg/bin"), f.installiert, f.beschreibbar,
                              QString::fromUtf8(f.bilderordner), QStringLiteral("/home/u")};
        EXPECT_EQ(ablage_waehlen(lage), QString::fromUtf8(f.erwartet)) << f.lage;
    }
}

// Writes an empty file, with the directories it needs, below wurzel.
void datei_anlegen(const QTemporaryDir& wurzel, const QString& pfad) {
    // The parent directories have to exist first, since opening a file does not create them.
    ASSERT_TRUE(QDir(wurzel.path()).mkpath(QFileInfo(wurzel.filePath(pfad)).path()));
    QFile datei(wurzel.filePath(pfad));
    // Opening for writing is enough to create the file; the destructor closes it, still empty.
    ASSERT_TRUE(datei.open(QIODevice::WriteOnly));
}

TEST(Arbeitsverzeichnis, InstalliertErkennt) {
    // Built from anwendungs_kennung(), so the test follows the identifier if it changes.
    const QString eintrag =
        QStringLiteral("share/applications/") + anwendungs_kennung() + QStringLiteral(".desktop");
    struct Fall {
        const char* lage;
        QStringList dateien;
        QString programm_dir;
        bool erwartet;
    };
    // The menu entry has to lie in share/applications beside the program's directory and carry the
    // exact identifier. An entry named kadrino.desktop belongs to another program, and one below
    // bin/share is in the wrong place.
    const Fall faelle[] = {
        {"Präfix mit Menüeintrag", {QStringLiteral("bin/kadrino"), eintrag}, QStringLiteral("bin"), true},
        {"Bauverzeichnis", {QStringLiteral("build/kadrino")}, QStringLiteral("build"), false},
        {"Präfix ohne Menüeintrag", {QStringLiteral("bin/kadrino")}, QStringLiteral("bin"), false},
        {"Menüeintrag eines anderen Programms",
         {QStringLiteral("bin/kadrino"), QStringLiteral("share/applications/kadrino.desktop")},
         QStringLiteral("bin"),
         false},
        {"Menüeintrag am falschen Ort",
         {QStringLiteral("bin/kadrino"), QStringLiteral("bin/") + eintrag},
         QStringLiteral("bin"),
         false},
    };
    for (const Fall& f : faelle) {
        // A fresh tree for each case, so files from the one before cannot make a prefix look
        // installed.
        QTemporaryDir wurzel;
        for (const QString& d : f.dateien)
            datei_anlegen(wurzel, d);
        EXPECT_EQ(installiert(wurzel.filePath(f.programm_dir)), f.erwartet) << f.lage;
    }
}

// Runs arbeitsverzeichnis_waehlen with HOME in a fresh directory, so the pictures folder lies in it.
class ArbeitsverzeichnisImHeim : public ::testing::Test {
  protected:
    // Home and prefix are separate directories, so a chosen path shows clearly which of the two it
    // came from.
    QTemporaryDir heim;
    QTemporaryDir prefix;

    void SetUp() override {
        // Both values are saved before they are changed, for TearDown to put back: the environment
        // belongs to the whole process, including later tests.
        alt_heim = qgetenv("HOME");
        alt_xdg = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QFile::encodeName(heim.path()));
        // Qt looks in this directory for the user's folder settings, which could place the
        // pictures folder outside the fresh home.
        qunsetenv("XDG_CONFIG_HOME");
    }
    void TearDown() override {
        qputenv("HOME", alt_heim);
        // Set again only if it had a value; otherwise it stays unset.
        if (!alt_xdg.isEmpty()) qputenv("XDG_CONFIG_HOME", alt_xdg);
    }
    // The pictures folder was chosen and created inside the fresh home.
    void bilderordner_erwartet(const QString& gewaehlt) const {
        // The slash keeps out the home directory itself and any neighbour whose name merely starts
        // the same way.
        EXPECT_TRUE(gewaehlt.startsWith(heim.path() + QLatin1Char('/'))) << gewaehlt.toStdString();
        EXPECT_TRUE(QDir(gewaehlt).exists()) << gewaehlt.toStdString();
    }

  private:
    QByteArray alt_heim, alt_xdg;
};

// The prefix is writable and has no menu entry, so it counts as a build tree. The home must stay
// empty, because the pictures folder may be created only when it is chosen.
TEST_F(ArbeitsverzeichnisImHeim, BauverzeichnisBeimProgramm) {
    EXPECT_EQ(arbeitsverzeichnis_waehlen(prefix.path()), prefix.path());
    EXPECT_TRUE(QDir(heim.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty())
        << "der Bilderordner wurde angelegt, obwohl er nicht gebraucht wird";
}

TEST_F(ArbeitsverzeichnisImHeim, FehlendesVerzeichnisGibtBilderordner) {
    // A directory that does not exist cannot be written to, so the choice falls to the pictures
    // folder.
    bilderordner_erwartet(arbeitsverzeichnis_waehlen(prefix.filePath(QStringLiteral("gibt/es/nicht"))));
}

TEST_F(ArbeitsverzeichnisImHeim, InstalliertTrotzSchreibrechtBilderordner) {
    // a prefix as `make install PREFIX=~/.local` lays it out: bin writable for its owner
    datei_anlegen(prefix, QStringLiteral("bin/kadrino"));
    datei_anlegen(prefix,
                  QStringLiteral("share/applications/") + anwendungs_kennung() + QStringLiteral(".desktop"));
    const QString gewaehlt = arbeitsverzeichnis_waehlen(prefix.filePath(QStringLiteral("bin")));
    // Checked on its own, so that a wrong choice of the writable bin is named directly.
    EXPECT_NE(gewaehlt, prefix.filePath(QStringLiteral("bin")));
    bilderordner_erwartet(gewaehlt);
}

} // namespace
