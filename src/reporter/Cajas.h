#pragma once
// The boxes bristane shows. Its core links no GUI: the program shows them through the box module
// loaded beside it (ModuloCajas.h), tests through the kit's desk (cajas/CajasKit.h).
#include <QString>

namespace reporter {

enum class TipoCaja {
    Informacion, // information icon, OK
    Alerta,      // warning icon, OK
    Atencion,    // warning icon, one "&OK" button
};

class Cajas {
public:
    virtual ~Cajas() = default;
    // Shows a modal box and returns once it is closed. "\r\n" breaks a line.
    virtual void Muestra(TipoCaja tipo, const QString& texto, const QString& titulo) = 0;
};

// The module's entry point: makes the module's boxes (the caller owns them). `programa` is argv[0].
using CreaCajasFn = Cajas* (*)(const char* programa);
inline constexpr char kSimboloCreaCajas[] = "bristane_crea_cajas";
inline constexpr char kModuloCajas[] = "libbristane_boxes.so";

} // namespace reporter
