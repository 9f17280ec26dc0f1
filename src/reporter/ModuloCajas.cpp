#include "reporter/ModuloCajas.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace reporter {

// The module is opened with RTLD_NODELETE: Qt cannot be unloaded safely once it has run, so closing
// the handle leaves the library mapped until the process ends.
struct ModuloCajas::Biblioteca {
    void* handle = nullptr;
    ~Biblioteca()
    {
        if (handle)
            dlclose(handle);
    }
};

ModuloCajas::ModuloCajas(const char* programa, std::FILE* salida)
    : programa_(programa ? programa : "bristane"), salida_(salida)
{
}

ModuloCajas::~ModuloCajas() = default;

std::string ModuloCajas::RutaModulo()
{
    std::error_code error;
    const std::filesystem::path programa = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !programa.is_absolute())
        return {};
    return (programa.parent_path() / kModuloCajas).string();
}

namespace {

std::string UltimoErrorDl(const char* porDefecto)
{
    const char* texto = dlerror();
    return texto ? texto : porDefecto;
}

} // namespace

void ModuloCajas::Carga()
{
    intentado_ = true;
    const std::string ruta = RutaModulo();
    std::string fallo;
    if (ruta.empty()) {
        fallo = "cannot read /proc/self/exe";
    } else {
        auto biblioteca = std::make_unique<Biblioteca>();
        biblioteca->handle = dlopen(ruta.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!biblioteca->handle) {
            fallo = UltimoErrorDl("dlopen failed");
        } else if (auto crea = reinterpret_cast<CreaCajasFn>(dlsym(biblioteca->handle, kSimboloCreaCajas))) {
            cajas_.reset(crea(programa_.c_str()));
            if (!cajas_)
                fallo = "the entry point of " + ruta + " made no boxes";
            biblioteca_ = std::move(biblioteca);
        } else {
            fallo = UltimoErrorDl("no entry point") + " in " + ruta;
        }
    }
    if (!cajas_) {
        std::fprintf(salida_, "bristane: boxes written here, the box module is not available: %s\n\n",
                     fallo.c_str());
        std::fflush(salida_);
    }
}

void ModuloCajas::Muestra(TipoCaja tipo, const QString& texto, const QString& titulo)
{
    if (!intentado_)
        Carga();
    if (cajas_) {
        cajas_->Muestra(tipo, texto, titulo);
        return;
    }
    // Without the module the box cannot be shown: its text goes to stderr and the run goes on.
    QString lineas = texto;
    lineas.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fprintf(salida_, "[%s]\n%s\n\n", qUtf8Printable(titulo), qUtf8Printable(lineas));
    std::fflush(salida_);
}

} // namespace reporter
