#pragma once
// Test support: the real main window built by the start-up, scripted system dialogs, and clean-up.

#include "app/start.h"
#include "export/speichern.h"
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
        system_dialoge_setzen(&dialoge);
        programm_aufbauen(QStringList{QStringLiteral("kadrino")} + optionen);
        QCoreApplication::processEvents();
        ereignisse_verwerfen();
    }

    void TearDown() override {
        aufraeumen();
        system_dialoge_setzen(nullptr);
    }

  private:
    static void aufraeumen() {
        export_dialoge_setzen(nullptr, nullptr);
        warte_beobachter_setzen(nullptr);
        zustand_zuruecksetzen();
        ereignisse_verwerfen();
    }
};
