#pragma once
// bristane's boxes in production: the box module (libbristane_boxes.so, which links the GUI) is loaded
// from the program's own folder on the first box only, so that a run with nothing to show never loads
// Qt Widgets. When the module cannot be loaded the boxes are written to stderr and the run goes on:
// the records are reported and written all the same, and the back-office does not wait on a crash.
#include "reporter/Cajas.h"

#include <cstdio>
#include <memory>
#include <string>

namespace reporter {

class ModuloCajas : public Cajas {
public:
    // `programa` is argv[0], handed to the application object; `salida` receives the boxes when the
    // module is missing. Loads nothing yet.
    explicit ModuloCajas(const char* programa, std::FILE* salida = stderr);
    ~ModuloCajas() override;
    ModuloCajas(const ModuloCajas&) = delete;
    ModuloCajas& operator=(const ModuloCajas&) = delete;

    void Muestra(TipoCaja tipo, const QString& texto, const QString& titulo) override;

    // The module's place: the folder of the running executable, never the current folder nor a
    // library search path. Empty when that folder cannot be read.
    static std::string RutaModulo();

private:
    void Carga();

    struct Biblioteca;
    std::string programa_;
    std::FILE* salida_;
    bool intentado_ = false;
    std::unique_ptr<Biblioteca> biblioteca_;
    std::unique_ptr<Cajas> cajas_; // made by the module; released before it
};

} // namespace reporter
