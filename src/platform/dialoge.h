#pragma once
// The system's own dialogs: message box, file-open and colour chooser.
// The program uses the Qt implementation; tests put a scripted one into nahtstellen (nahtstellen.h).

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

class SystemDialoge {
  public:
    virtual ~SystemDialoge() = default;
    // Modal, topmost message box owned by the active window with one button "OK";
    // the warning icon when ernst, else the information icon.
    virtual void nachricht(const QString& titel, const QString& text, bool ernst) = 0;
    // File-open dialog for an existing file with one filter on endung (any letter case);
    // "" when cancelled. The working directory stays as it is.
    virtual QString datei_oeffnen(const QString& titel, const QString& filtername, const QString& endung) = 0;
    // Colour dialog preset to vorgabe; none when cancelled.
    virtual std::optional<QColor> farbe_waehlen(const QColor& vorgabe) = 0;
};

// Remembers the active window and its focus widget, and gives the keyboard back to them when it goes out of
// scope, after a modal dialog: a window manager may have handed the activation elsewhere meanwhile (a click
// on the blocked main window), and Qt would not take it back by itself.
class FokusZurueck {
  public:
    FokusZurueck();
    ~FokusZurueck();
    FokusZurueck(const FokusZurueck&) = delete;
    FokusZurueck& operator=(const FokusZurueck&) = delete;

  private:
    QPointer<QWidget> fenster_;
    QPointer<QWidget> fokus_;
};

// Configures a file-open dialog for an existing file with one filter on endung, in any letter case.
class QFileDialog;
void datei_dialog_einrichten(QFileDialog& dialog, const QString& filtername, const QString& endung);

// The dialogs in use: the Qt ones unless a test put others into nahtstellen.dialoge.
SystemDialoge& system_dialoge();
