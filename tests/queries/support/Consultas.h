#pragma once
// What the tests of the query screens add to the sales screen's environment: the GLN directory of the
// demo in the working folder, a fixed today, and the screens' pauses at zero.
#include "reception/ConsultasPantalla.h"
#include "support/Entorno.h"

#include <QDate>
#include <QList>
#include <QString>
#include <string>
#include <vector>

class QProgressBar;

namespace prueba {

inline constexpr char kHoy[] = "14/12/2026";
inline constexpr char kDrogueria[] = "7791000000014";

class Consultas : public Entorno {
public:
    Consultas();
    ~Consultas();

    // `cantidad` deliveries pending for the pharmacy, serials <prefijo>0001 and on, dated `fecha`.
    [[nodiscard]] bool Pendientes(int cantidad, const std::string& prefijo = "P", const std::string& fecha = "10/12/2026");
    // A past transaction; returns its global id.
    std::string Historico(tracesim::Estado estado, const std::string& evento, const std::string& origen,
                          const std::string& destino, const std::string& serie, const std::string& fecha = "12/12/2026");

    reception::OpcionesConsultas sinPausas{std::chrono::milliseconds(0), std::chrono::milliseconds(0),
                                           std::chrono::milliseconds(0), std::chrono::milliseconds(0)};
};

// The values a progress bar takes, in order, while it lives.
class Medidas {
public:
    void Sigue(QProgressBar* medidor);
    const QList<int>& Valores() const { return valores_; }

private:
    QList<int> valores_;
};

// The texts of the list's cells in a column, row by row.
QStringList Columna(kit::ListControl* lista, int columna);

} // namespace prueba
