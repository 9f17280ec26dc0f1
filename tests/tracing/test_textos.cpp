/*
 * Unit tests for the pure text helpers of the sales screen: the summary, the refusal messages, the
 * acceptance filter, the number and date formats, and the 1-based message list.
 */
#include <gtest/gtest.h>

#include "tracing/VentasTextos.h"

using namespace tracing;

TEST(Resumen, CountsAndTheErrorLine)
{
    // The processed count is ok plus errors, so (1, 1) reports 2. The closing error line appears
    // only when there are errors.
    EXPECT_EQ(TextoResumen(0, 0).toStdString(),
              "SE PROCESARON 0 TRANSACCIONES      \r\n\r\nTRANSACCIONES OK = 0\r\nTRANSACCIONES CON ERRORES = 0\r\n\r\n");
    EXPECT_EQ(TextoResumen(1, 1).toStdString(),
              "SE PROCESARON 2 TRANSACCIONES      \r\n\r\nTRANSACCIONES OK = 1\r\nTRANSACCIONES CON ERRORES = 1"
              "\r\n\r\nVERIFIQUE LOS ERRORES EN EL CUADRO INFERIOR   ");
    EXPECT_EQ(TextoResumen(1234, 0).toStdString(),
              "SE PROCESARON 1234 TRANSACCIONES      \r\n\r\nTRANSACCIONES OK = 1234\r\nTRANSACCIONES CON ERRORES = 0"
              "\r\n\r\n");
}

TEST(Mensajes, RefusalAndNoTransaction)
{
    // With both texts empty the code line is followed by a blank line. Otherwise the two texts
    // follow on their own lines with no CRLF after the last one.
    EXPECT_EQ(MensajeRechazo("77", "", "").toStdString(), "CODIGO DE TRANSACCION = 77\r\n\r\n");
    EXPECT_EQ(MensajeRechazo("", "uno", "dos").toStdString(), "CODIGO DE TRANSACCION = \r\nuno\r\ndos");
    EXPECT_EQ(MensajeSinTransaccion("1234567   ").toStdString(),
              "CODIGO DE TRANSACCION = 1234567   \r\nError en la Aceptaci\xC3\xB3n del Producto\r\n");
    EXPECT_EQ(TextoCancelada("1234567   ", "998").toStdString(),
              "SE CANCELO LA OPERACION NRO.1234567          \r\nCODIGO TRANSACCION: 998");
}

TEST(Filtro, ExactStartCaseIncluded)
{
    // The filter is a 28-character prefix that must match exactly at the start, case included.
    // Hence 27 characters, a leading space, capitals and the empty string all fail.
    EXPECT_EQ(QString(kFiltroAceptacion).size(), 28);
    struct Case { const char* derror; bool pasa; } cases[] = {
        {"No ha informado la recepcion del producto", true},
        {"No ha informado la recepcion", true},
        {"NO HA INFORMADO LA RECEPCION DEL PRODUCTO", false},
        {"No ha informado la recepcio", false},
        {" No ha informado la recepcion", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PasaFiltroAceptacion(c.derror), c.pasa) << c.derror;
}

TEST(Formatos, CountAndEventDate)
{
    // Counts are zero-padded to five digits but never cut, so 123456 keeps all six. Dates are
    // day/month/year with the year unpadded, and an invalid date gives zeros.
    EXPECT_EQ(TextoCuenta(0).toStdString(), "00000");
    EXPECT_EQ(TextoCuenta(123).toStdString(), "00123");
    EXPECT_EQ(TextoCuenta(123456).toStdString(), "123456");
    EXPECT_EQ(FechaEvento(QDate(2016, 3, 5)).toStdString(), "05/03/2016");
    EXPECT_EQ(FechaEvento(QDate(987, 12, 31)).toStdString(), "31/12/987");
    EXPECT_EQ(FechaEvento(QDate()).toStdString(), "00/00/0");
}

TEST(ListaMensajes, ReadsBeyondEndEmptyAndStoreExtends)
{
    QStringList m;
    // Positions start at 1. Reading position 0 or past the end gives an empty string. Storing at 4
    // in an empty list grows it to 4 with empty entries, while storing at 2 afterwards keeps the
    // size at 4.
    EXPECT_TRUE(MensajeDe(m, 1).isEmpty());
    GuardaMensaje(m, 4, "cuatro");
    ASSERT_EQ(m.size(), 4);
    EXPECT_TRUE(m.at(0).isEmpty());
    EXPECT_EQ(MensajeDe(m, 4), "cuatro");
    EXPECT_TRUE(MensajeDe(m, 5).isEmpty());
    EXPECT_TRUE(MensajeDe(m, 0).isEmpty());
    GuardaMensaje(m, 2, "dos");
    EXPECT_EQ(m.size(), 4);
    EXPECT_EQ(MensajeDe(m, 2), "dos");
}
