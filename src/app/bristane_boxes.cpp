// libbristane_boxes.so: bristane's boxes through the GUI kit. The program loads it from its own folder
// when it has a box to show (reporter/ModuloCajas.h).
#include "reporter/cajas/CajasKit.h"

#include <type_traits>

extern "C" __attribute__((visibility("default"))) reporter::Cajas* bristane_crea_cajas(const char* programa)
{
    return new reporter::CajasKit(programa);
}

static_assert(std::is_same_v<decltype(&bristane_crea_cajas), reporter::CreaCajasFn>);
