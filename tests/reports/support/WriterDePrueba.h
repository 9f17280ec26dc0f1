#pragma once
// The word processor of a test: a headless Writer of its own (pipe and profile named for the test),
// through the module built beside the tests (QV_WRITER_MODULE).
#include "platform/AutomationObject.h"
#include "platform/WordApplication.h"

#include <string>

#include <unistd.h>

namespace prueba {

inline void UsaWriterDePrueba(const std::string& nombre)
{
    platform::ObjectFactory::Register("Word.Application", [nombre] {
        platform::WordOptions options;
        options.pipeName = "qv_" + nombre + "_" + std::to_string(getpid());
        options.profileDir = QV_BINARY_DIR "/writer-test-" + nombre;
        options.module = QV_WRITER_MODULE;
        options.startSeconds = 240; // the first start of a profile is slow on a busy machine
        std::string error;
        return std::unique_ptr<platform::AutomationObject>(platform::ObtainWordProcessor(options, error).release());
    });
}

} // namespace prueba
