#pragma once
// Texts of the reception look-up and answer.
#include <QString>

namespace reception {

inline constexpr char kCopiaConsultaReq[] = "GetTransaccionesNoConfirmadas_Req.xml";
inline constexpr char kCopiaConsultaRes[] = "GetTransaccionesNoConfirmadas_Res.xml";
inline constexpr char kCopiaRespuestaReq[] = "ConfirmaTransacciones_Req.xml";
inline constexpr char kCopiaRespuestaRes[] = "ConfirmaTransacciones_Res.xml";
inline constexpr char kNoEncontrada[] = "* NO ENCONTRADA";
// The balloon over a field where a pack's code is scanned or typed.
inline constexpr char kAyudaEscaneo[] =
    "ATENCION...\r\n\r\nPara ingresar manualmente el GTIN debe proceder asi:\r\n01 sin los paréntesis + \r\n"
    "los 14 dígitos siguientes (GTIN) + \r\n21 sin los paréntesis + \r\n"
    "los dígitos siguientes (NRO.de SERIE).\r\nSólo son necesarios el GTIN y Nro.de Serie\r\n\r\n"
    "EJEMPLO DE RESULTADO FINAL:\r\n01077953814109532122563938";
inline constexpr char kTituloAyudaEscaneo[] = "        INGRESO MANUAL DE GTIN Y SERIE         ";

// The look-up's summary, with the count of rows found.
QString ResumenConsulta(int encontradas);
// The report line of row n (from 1) not found.
QString LineaNoEncontrada(int n);

} // namespace reception
