/*
 * Prepares what the manual event form tests need on top of Entorno. It writes the GLNS and MXOBSOC
 * tables as dBase III files in the Carpeta folder and a settings file naming the pharmacy's GLN.
 * It also fills the application's event list and registers a wholesaler with the simulator.
 * PreparaManual runs these steps in order. IndiceEvento and Elige let a test find an event by its
 * code and pick it the way a user would.
 */
#include "support/Manual.h"

#include "shell/AppState.h"
#include "shell/Eventos.h"
#include "shell/Glns.h"
#include "tables/Table.h"

#include <QComboBox>
#include <QFile>

namespace prueba {

QList<shell::FilaGln> GlnsDePrueba()
{
    // The third row, "glnws", has an empty CUIT, unlike the two others.
    return {
        {QStringLiteral("7790000000017"), QStringLiteral("GLN PROPIO DE LA FARMACIA"), QStringLiteral("30712345671")},
        {QString::fromLatin1(kGlnDrogueria), QStringLiteral("DROGUERIA DEL SUR & CIA"), QStringLiteral("30700000019")},
        {QStringLiteral("glnws"), QStringLiteral("SERVICIO WEB"), QString()},
    };
}

QList<ObraSocial> ObrasDePrueba()
{
    // anmat is a double because OS_ANMAT is a numeric field. The row with 0 sits between the two
    // insurers that have codes.
    return {{1, QStringLiteral("PARTICULAR")}, {0, QStringLiteral("SIN CODIGO ANMAT")}, {112, QStringLiteral("OBRA <SOCIAL> & CIA")}};
}

QString RutaGlns(const Entorno& e)
{
    return e.Carpeta() + QStringLiteral("/GLNS");
}

QString RutaObrasSociales(const Entorno& e)
{
    return e.Carpeta() + QStringLiteral("/mxobsoc");
}

void CreaGlns(const Entorno& e, const QList<shell::FilaGln>& filas)
{
    // Deleting the .dbf first makes the table start empty even if an earlier test left one behind.
    // Create is given the path without the extension.
    QFile::remove(RutaGlns(e) + QStringLiteral(".dbf"));
    tables::Table::Create(RutaGlns(e), {{"GLN", 'C', 13}, {"NOMBRE", 'C', 50}, {"CUIT", 'C', 11}},
                          tables::Format::DBase3);
    auto t = tables::Table::Open(RutaGlns(e), tables::OpenMode::Exclusive);
    for (const shell::FilaGln& f : filas) {
        t->Append();
        t->Put("GLN", f.gln);
        t->Put("NOMBRE", f.nombre);
        t->Put("CUIT", f.cuit);
    }
    t->Close();
}

void CreaObrasSociales(const Entorno& e, const QList<ObraSocial>& filas)
{
    // Same rebuild-from-scratch order as CreaGlns: remove the file, create it with two fields,
    // then append the rows under an exclusive open.
    QFile::remove(RutaObrasSociales(e) + QStringLiteral(".dbf"));
    tables::Table::Create(RutaObrasSociales(e), {{"OS_ANMAT", 'N', 10}, {"OS_DESCR", 'C', 50}},
                          tables::Format::DBase3);
    auto t = tables::Table::Open(RutaObrasSociales(e), tables::OpenMode::Exclusive);
    for (const ObraSocial& f : filas) {
        t->Append();
        t->Put("OS_ANMAT", f.anmat);
        t->Put("OS_DESCR", f.descr);
    }
    t->Close();
}

void EscribeIniGln(const Entorno& e, const QString& gln)
{
    QFile ini(e.Carpeta() + QStringLiteral("/Quorvane.ini"));
    // Truncate replaces any earlier settings. If the file can't be opened nothing is written, yet
    // the application object below is still recreated.
    if (ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        ini.write(QByteArray("[User]\r\ngln=") + gln.toLatin1() + "\r\n");
    // ForgetClass runs before a new TVarPub replaces oApp, so the settings are looked up again
    // rather than taken from the previous instance.
    shell::TVarPub::ForgetClass();
    shell::App().oApp = std::make_unique<shell::TVarPub>();
}

QList<shell::FilaGln> LeeGlnsDe(const Entorno& e)
{
    auto t = tables::Table::Open(RutaGlns(e), tables::OpenMode::Shared);
    // The table is opened shared and parsed by the program's own LeeGlns, so tests see exactly
    // what the form would read.
    return shell::LeeGlns(*t);
}

void PreparaManual(Entorno& e)
{
    CreaGlns(e, GlnsDePrueba());
    CreaObrasSociales(e, ObrasDePrueba());
    EscribeIniGln(e, QString::fromLatin1(kGln));
    // Each entry holds a code, a description and three role names; the "000" entry has empty
    // roles.
    const QList<shell::FilaEvento> eventos = {
        {"000", "SELECCIONE EL EVENTO A INFORMAR", "", "", ""},
        {"101", "RECEPCION DE PRODUCTO CON TRANSACCION PENDIENTE", "FARMACIA", "DISTRIBUIDORA", "FARMACIA"},
        {"104", "ENVIO DE DEVOLUCION A DROGUERIA", "FARMACIA", "FARMACIA", "DROGUERIA"},
        {"111", "DISPENSACION DE PRODUCTO AL PACIENTE", "FARMACIA", "FARMACIA", "PACIENTE"},
        {"113", "DEVOLUCION DE PRODUCTO A OTRA FARMACIA", "FARMACIA", "FARMACIA", "FARMACIA"},
        {"360", "DISTRIBUCION DE PRODUCTO A FARMACIA", "DROGUERIA", "DROGUERIA", "FARMACIA"},
    };
    shell::App().aEventos = shell::ListaEventos(eventos, 0);
    // The wholesaler registered here carries the same GLN and name as the second GLNS row.
    e.sim.AddAgent({kGlnDrogueria, "DROGUERIA DEL SUR & CIA"});
}

int IndiceEvento(const QString& codigo)
{
    const QStringList& eventos = shell::App().aEventos;
    // A match requires the code followed by a space, so "11" does not match an entry starting "111
    // ". The first matching entry wins.
    for (qsizetype i = 0; i < eventos.size(); ++i)
        if (eventos.at(i).startsWith(codigo + QLatin1Char(' ')))
            return static_cast<int>(i);
    return -1;
}

void Elige(QComboBox* lista, int indice)
{
    // setCurrentIndex alone does not emit activated, which Qt raises only on user interaction, so
    // the signal is emitted by hand to run the form's reaction.
    lista->setCurrentIndex(indice);
    emit lista->activated(indice);
}

} // namespace prueba
