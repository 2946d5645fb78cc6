#pragma once

// What the benchmarks that time a click to a window's first paint share: a program folder as an
// installation leaves it, and the windows answered as a user would (the sign-in as 总经理,
// messages printed rather than waiting for a click).

#include "app/Forms.h"
#include "foundation/IniFile.h"
#include "foundation/ShareDM.h"
#include "foundation/Startup.h"
#include "kit/Prompts.h"
#include "mainwindow/MainForm.h"
#include "signin/LoginForm.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTextStream>
#include <QWindow>

inline void CopyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    const QDir source(from);
    for (const QString& file : source.entryList(QDir::Files))
        QFile::copy(source.filePath(file), to + QLatin1Char('/') + file);
}

// A program folder as an installation leaves it, with the books file at path or, when server is
// given, an INI naming the server.
inline bool MakeProgramFolder(const QString& folder, const QString& path, const QString& server) {
    const QString programFolder = QCoreApplication::applicationDirPath();
    for (const char* sub : {"Res", "Faces", "Frf"})
        CopyFolder(programFolder + QLatin1Char('/') + QLatin1String(sub),
                   folder + QLatin1Char('/') + QLatin1String(sub));
    if (server.isEmpty())
        return QFile::copy(path, folder + QStringLiteral("/Kestrel.mdb"));
    return WriteIniString(QStringLiteral("Kestrel"), ServerIniKey(), server,
                          folder + QStringLiteral("/Kestrel.ini"));
}

// The windows as the user sees them; the sign-in answered as 总经理 with his password, messages
// written to out rather than waiting for a click.
class BenchPrompts : public QtPrompts {
public:
    explicit BenchPrompts(QTextStream& out)
        : out(out) {}
    void Information(const QString& text, const QString&) override { out << "message " << text << "\n"; }
    void Error(const QString& text, const QString&) override { out << "message " << text << "\n"; }
    bool Question(const QString& text, const QString&) override {
        out << "message " << text << "\n";
        return false;
    }
    int ShowModal(QDialog* dialog) override {
        if (dialog != FormLogin)
            return QtPrompts::ShowModal(dialog);
        // What the sign-in leaves when 总经理 gives his password.
        CurrentRole = QStringLiteral("总经理");
        CurrentUser = QStringLiteral("总经理");
        dialog->setResult(QDialog::Accepted);
        return QDialog::Accepted;
    }

private:
    QTextStream& out;
};

// The program as a user starts it: a program folder of its own with a copy of the books (or the
// server named in its INI), the main window on the screen, signed in as 总经理. False, with the reason
// written to out, when it did not start.
inline bool StartAsUser(const QString& folder, const QString& path, const QString& server, QTextStream& out) {
    if (!MakeProgramFolder(folder, path, server)) {
        out << "cannot make a program folder in " << folder << "\n";
        return false;
    }
    SetProgramFolder(folder);
    Prompts::Install(std::make_unique<BenchPrompts>(out));
    CreateForms();
    FormMain->resize(1280, 860);
    FormMain->show();
    QElapsedTimer waited;
    waited.start();
    const auto ready = [] {
        return !CurrentRole.isEmpty() && ShareDataModule->ADOConnection1.Connected() &&
               FormMain->windowHandle() && FormMain->windowHandle()->isExposed();
    };
    while (!ready() && waited.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    if (!ready())
        out << "the program did not start on the books\n";
    return ready();
}
