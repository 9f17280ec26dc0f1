#pragma once
// What the tests of the manual event form add to the sales environment: the GLN directory GLNS and
// the insurer table MXOBSOC in the working folder, the settings file's own GLN, the event list and
// the partners the simulator knows.
#include "shell/ItemGln.h"
#include "support/Entorno.h"

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;

namespace prueba {

inline constexpr char kGlnDrogueria[] = "7791000000014";

struct ObraSocial {
    double anmat = 0;
    QString descr;
};

// GLNS: own row first, a wholesaler, a row of the web service ("glnws").
QList<shell::FilaGln> GlnsDePrueba();
// MXOBSOC: two insurers and one without an id at the service between them.
QList<ObraSocial> ObrasDePrueba();

void CreaGlns(const Entorno& e, const QList<shell::FilaGln>& filas);
void CreaObrasSociales(const Entorno& e, const QList<ObraSocial>& filas);
QString RutaObrasSociales(const Entorno& e);
QString RutaGlns(const Entorno& e);
// The settings file with [User] gln (and the program's settings path computed afresh).
void EscribeIniGln(const Entorno& e, const QString& gln);
QList<shell::FilaGln> LeeGlnsDe(const Entorno& e);

// The test tables, the settings, aEventos and the simulator's partners.
void PreparaManual(Entorno& e);

// The index of the event list entry whose code is `codigo`; -1 when none.
int IndiceEvento(const QString& codigo);
// A choice by the user: the list shows the entry and runs its rule.
void Elige(QComboBox* lista, int indice);

} // namespace prueba
