/*
 * Shows bristane's boxes through kit's message-box calls. Before each box it makes a QApplication
 * when the process has none; that application is owned by this object and lives as long as it
 * does.
 */
#include "reporter/cajas/CajasKit.h"

#include "kit/MessageBoxes.h"

namespace reporter {

CajasKit::CajasKit(const char* programa) : programa_(programa ? programa : "bristane")
{
    // argv_ points into programa_, which is declared before app_, so the string outlives the
    // application that keeps argc_ and argv_.
    argv_[0] = programa_.data();
}

CajasKit::~CajasKit() = default;

void CajasKit::AseguraAplicacion()
{
    if (QCoreApplication::instance() == nullptr)
        app_ = std::make_unique<QApplication>(argc_, argv_);
}

void CajasKit::Muestra(TipoCaja tipo, const QString& texto, const QString& titulo)
{
    AseguraAplicacion();
    switch (tipo) {
    case TipoCaja::Informacion:
        kit::ShowInformation(texto, titulo);
        return;
    case TipoCaja::Alerta:
        kit::ShowAlert(texto, titulo);
        return;
    case TipoCaja::Atencion:
        kit::ShowAttention(texto, titulo);
        return;
    }
}

} // namespace reporter
