// bristane's boxes when the box module is not beside the program (this test's folder holds none):
// each box goes to the given stream, after one line that says why.
#include "reporter/ModuloCajas.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <cstdio>
#include <memory>
#include <string>

namespace {

struct CierraArchivo {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string Contenido(std::FILE* f)
{
    std::string texto;
    std::rewind(f);
    char bloque[512];
    for (size_t n; (n = std::fread(bloque, 1, sizeof bloque, f)) > 0;)
        texto.append(bloque, n);
    return texto;
}

} // namespace

TEST(ReporterModuloCajas, LooksBesideTheRunningProgramOnly)
{
    const QFileInfo programa(QStringLiteral("/proc/self/exe"));
    const std::string esperada = programa.symLinkTarget().section(u'/', 0, -2).toStdString()
        + "/libbristane_boxes.so";
    EXPECT_EQ(reporter::ModuloCajas::RutaModulo(), esperada);
}

TEST(ReporterModuloCajas, WithoutTheModuleBoxesGoToTheStream)
{
    std::unique_ptr<std::FILE, CierraArchivo> salida(std::tmpfile());
    ASSERT_TRUE(salida);
    {
        reporter::ModuloCajas cajas("bristane", salida.get());
        EXPECT_EQ(Contenido(salida.get()), ""); // nothing is loaded before the first box
        std::fseek(salida.get(), 0, SEEK_END);
        cajas.Muestra(reporter::TipoCaja::Alerta, QStringLiteral("LÍNEA 1\r\nLÍNEA 2"), QStringLiteral(" ERROR"));
        cajas.Muestra(reporter::TipoCaja::Informacion, QStringLiteral("FIN"), QStringLiteral("AVISO"));
    }
    const std::string texto = Contenido(salida.get());
    const std::string ruta = reporter::ModuloCajas::RutaModulo();
    const std::string motivo = "bristane: boxes written here, the box module is not available: " + ruta;
    ASSERT_EQ(texto.rfind(motivo, 0), 0u) << texto;
    const size_t fin = texto.find("\n\n");
    ASSERT_NE(fin, std::string::npos);
    EXPECT_NE(texto.substr(0, fin).find("No such file"), std::string::npos) << texto; // dlopen's own reason
    EXPECT_EQ(texto.substr(fin + 2), "[ ERROR]\nLÍNEA 1\nLÍNEA 2\n\n[AVISO]\nFIN\n\n");
}
