#pragma once
// Test support: the real main window built by the start-up, scripted system dialogs in the seams, and
// clean-up.

#include "app/start.h"
#include "export/speichern.h"
#include "nahtstellen.h"
#include "platform/dialoge.h"
#include "platform/ereignisse.h"
#include "zustand.h"

#include <QColor>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <deque>
#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <vector>

// Readable texts in test failures.
inline void PrintTo(const QString& text, std::ostream* aus) {
    *aus << '"' << text.toStdString() << '"';
}

// System dialogs that record what was shown and answer as the test says.
class SkriptDialoge : public SystemDialoge {
  public:
    struct Nachricht {
        QString titel;
        QString text;
        bool ernst = false;
    };
    std::vector<Nachricht> nachrichten;
    std::deque<QString> dateien;
    std::optional<QColor> farbe;
    QString datei_titel, datei_filter, datei_endung;
    std::optional<QColor> farbe_vorgabe;

    void nachricht(const QString& titel, const QString& text, bool ernst) override {
        nachrichten.push_back({titel, text, ernst});
    }
    QString datei_oeffnen(const QString& titel, const QString& filtername, const QString& endung) override {
        datei_titel = titel;
        datei_filter = filtername;
        datei_endung = endung;
        if (dateien.empty()) return QString();
        QString d = dateien.front();
        dateien.pop_front();
        return d;
    }
    std::optional<QColor> farbe_waehlen(const QColor& vorgabe) override {
        farbe_vorgabe = vorgabe;
        return farbe;
    }
    // The texts shown, in order.
    QStringList texte() const {
        QStringList t;
        for (const auto& n : nachrichten)
            t << n.text;
        return t;
    }
};

// Builds the program's main window as the start-up does, with the given command-line options.
class MitProgramm : public ::testing::Test {
  protected:
    SkriptDialoge dialoge;

    void SetUp() override { starten({}); }

    void starten(const QStringList& optionen) {
        aufraeumen();
        nahtstellen.dialoge = &dialoge;
        programm_aufbauen(QStringList{QStringLiteral("kadrino")} + optionen);
        QCoreApplication::processEvents();
        ereignisse_verwerfen();
    }

    void TearDown() override {
        aufraeumen();
        nahtstellen = {};
    }

  private:
    // Everything but the scripted system dialogs back to the real system.
    void aufraeumen() {
        nahtstellen = {};
        nahtstellen.dialoge = &dialoge;
        zustand_zuruecksetzen();
        // memory kept from an earlier test's photo would count towards a bound the test sets
        pixmap_vorrat_freigeben();
        ereignisse_verwerfen();
    }
};
