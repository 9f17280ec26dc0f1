/*
 * Builds one isolated setup per instance for the reference-table and settings-screen tests. The
 * constructor makes the folder and copies the two tables into it, then makes that folder current
 * and sets a fixed machine identity. It then resets the shared application state, drops the
 * settings path remembered for this drive map and installs a fresh TVarPub as App().oApp. The
 * destructor undoes the folder, state and identity changes, so each test case can build its own
 * instance without carrying anything over. The accessors only compose paths inside the copied
 * folder.
 */
#pragma once
// A working folder for the reference-table and settings-screen tests: a copy of the fixture tables in
// <tmp>/quorvane, made the current folder, with drive C at <tmp> so quorvane and bristane share
// <tmp>/quorvane/Quorvane.ini.
#include "platform/Drives.h"
#include "platform/MachineProtection.h"
#include "shell/AppState.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class RefsEntorno {
public:
    // anterior_ is captured in the initialiser list, before the body changes the current folder,
    // so the destructor can return to it.
    RefsEntorno()
        : anterior_(QDir::currentPath())
    {
        QDir(raiz_.path()).mkpath(QStringLiteral("quorvane"));
        carpeta_ = raiz_.path() + QStringLiteral("/quorvane");
        for (const char* tabla : {"GLNS.DBF", "EVENTOS.DBF"}) {
            const QString destino = carpeta_ + QLatin1Char('/') + QLatin1String(tabla);
            QFile::copy(QStringLiteral(QV_FIXTURES "/") + QLatin1String(tabla), destino);
            // The permissions are set explicitly so the copied tables can be written by the tests
            // that delete or change rows, whatever the fixtures' own permissions are.
            QFile::setPermissions(destino, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        }
        QDir::setCurrent(carpeta_);
        platform::MachineProtection::SetMachineIdentity("refs-test-machine");
        shell::ResetApp();
        // The remembered settings path is forgotten for this drive map before the new TVarPub is
        // made, so the new object computes its path from this temporary root and not from one kept
        // by an earlier test.
        shell::TVarPub::ForgetClass(Unidades());
        shell::App().oApp = std::make_unique<shell::TVarPub>();
    }
    ~RefsEntorno()
    {
        // The body runs before raiz_ is destroyed and removes the temporary folder, so the current
        // folder is moved out of it first.
        QDir::setCurrent(anterior_);
        shell::ResetApp();
        platform::MachineProtection::SetMachineIdentity({});
    }
    RefsEntorno(const RefsEntorno&) = delete;
    RefsEntorno& operator=(const RefsEntorno&) = delete;

    // Drive C maps to the temporary root, with carpeta_ as the current folder.
    platform::Drives Unidades() const { return platform::Drives(QStringLiteral("C=") + raiz_.path(), carpeta_); }
    QString Carpeta() const { return carpeta_; }
    QString Ini() const { return carpeta_ + QStringLiteral("/Quorvane.ini"); }
    QString Tabla(const char* nombre) const { return carpeta_ + QLatin1Char('/') + QLatin1String(nombre); }

    void EscribeIni(const QByteArray& texto) const
    {
        QFile f(Ini());
        // Truncate replaces the whole file; a failure to open is ignored, and the write then does
        // nothing.
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(texto);
    }
    QByteArray LeeArchivoIni() const
    {
        QFile f(Ini());
        // A missing or unreadable file gives an empty array rather than an error.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir raiz_;
    QString carpeta_;
    QString anterior_;
};
