#pragma once
// Starting the grenzprobe helper: limits and signals tried in a process of its own, never in the threaded
// test program (no fork of it either).

#include <QCoreApplication>
#include <QStringList>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace grenzprobe {

// How the helper ended: its exit code, or the signal that killed it.
struct Ende {
    int code = -1;
    int signal = 0;
};

// Runs the helper, built beside the test program, with these arguments and waits for it; code -1 when it
// could not be started.
inline Ende starten(const QStringList& argumente) {
    const std::string programm =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/kadrino_grenzprobe")).toStdString();
    std::vector<std::string> texte{programm};
    for (const QString& a : argumente)
        texte.push_back(a.toStdString());
    std::vector<char*> argv;
    for (std::string& t : texte)
        argv.push_back(t.data());
    argv.push_back(nullptr);
    pid_t kind = 0;
    if (posix_spawn(&kind, programm.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return {};
    int status = 0;
    if (waitpid(kind, &status, 0) != kind) return {};
    if (WIFSIGNALED(status)) return {-1, WTERMSIG(status)};
    return {WEXITSTATUS(status), 0};
}

} // namespace grenzprobe
