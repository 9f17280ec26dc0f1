#pragma once
// The message boxes, sounds and cursor of the sales operations, through the GUI kit.
#include <QString>

namespace tracing {

void Alerta(const QString& texto, const QString& titulo);
void Alto(const QString& texto, const QString& titulo);
void Informa(const QString& texto, const QString& titulo);
bool PreguntaSiNo(const QString& texto, const QString& titulo); // Yes is the default
bool PreguntaNoSi(const QString& texto, const QString& titulo); // No is the default
void Click();

// Hourglass from construction to destruction.
class CursorEspera {
public:
    CursorEspera();
    ~CursorEspera();
    CursorEspera(const CursorEspera&) = delete;
    CursorEspera& operator=(const CursorEspera&) = delete;
};

// The send-failure alert.
inline constexpr char kSinConexion[] =
    "No Se Pudo Realizar la Traza...\r\n\r\nSin Conexi\xC3\xB3n a Internet o Servidor con Problemas\r\nReintente...";
inline constexpr char kTituloError[] = " ERROR";

} // namespace tracing
