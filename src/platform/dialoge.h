#pragma once
// The system's own dialogs: message box, file-open and colour chooser.
// The program uses the Qt implementation; tests put a scripted one into nahtstellen (nahtstellen.h).

#include <QColor>
#include <QString>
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

// Configures a file-open dialog for an existing file with one filter on endung, in any letter case.
class QFileDialog;
void datei_dialog_einrichten(QFileDialog& dialog, const QString& filtername, const QString& endung);

// The dialogs in use: the Qt ones unless a test put others into nahtstellen.dialoge.
SystemDialoge& system_dialoge();
