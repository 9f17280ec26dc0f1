#pragma once
// Names of the cases of a parameterised test whose rows carry a `name`: the name's words run
// together, each begun in capitals ("empty reply" gives EmptyReply), so that a failing case reports
// what it is. A name that gives no letter or digit falls back to its place in the table.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace casos {

inline std::string Identificador(const char* nombre, size_t indice)
{
    std::string id;
    bool empieza = true;
    for (const char* c = nombre; c && *c; ++c) {
        const auto letra = static_cast<unsigned char>(*c);
        if (!std::isalnum(letra) || letra > 127) {
            empieza = true;
            continue;
        }
        id += empieza ? char(std::toupper(letra)) : char(letra);
        empieza = false;
    }
    return id.empty() ? "Case" + std::to_string(indice) : id;
}

struct PorNombre {
    template <class Caso>
    std::string operator()(const testing::TestParamInfo<Caso>& info) const
    {
        return Identificador(info.param.name, info.index);
    }
};

} // namespace casos
