#pragma once
// The login key check of the main window.
#include "shell/AppState.h"

#include <QString>

namespace shell {

inline constexpr int kLargoClave = 15;

enum class Ingreso {
    Aceptada,   // the key matches: unlock the program
    Incorrecta, // a wrong key: stop box, field emptied
    Cancelado,  // the fourth attempt: information box, the program ends
};

// One key check: counts the attempt in app.nIntentos and compares the key with app.cPassword, both
// without trailing blanks (case and leading blanks count). From the fourth attempt on the key is not
// compared.
Ingreso EvaluaIngreso(AppState& app, const QString& cKey);

// After an accepted key: the stored GLN, user or password read at start-up is empty.
bool FaltanDatos(const AppState& app);

namespace textos {
inline const QString kClaveIncorrecta = QStringLiteral("Clave de ingreso incorrecta...");
inline const QString kTituloIncorrecta = QStringLiteral("ERROR");
inline const QString kIngresoCancelado = QStringLiteral("Clave de ingreso incorrecta...\r\nIngreso cancelado.");
inline const QString kTituloCancelado = QStringLiteral(" ERROR");
inline const QString kFaltanDatos = QStringLiteral(
    "Antes de comenzar a usar el Sistema Quorvane debe ingresar   \r\n"
    "Su GLN, NRO DE USUARIO y CONTRASEÑA en la pantalla de DATOS  \r\n\r\n"
    "SI ESTOS DATOS SON INCORRECTOS NO PODRA EFECTUAR OPERACIONES DE TRAZA  ");
inline const QString kTituloFaltanDatos = QStringLiteral(" MUCHA ATENCION...");
} // namespace textos

} // namespace shell
