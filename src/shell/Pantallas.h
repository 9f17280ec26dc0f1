#pragma once
// What the main window's bar buttons and menu items open. The owner of each screen sets its entry
// where the program starts (src/app/quorvane_main.cpp); an empty entry opens nothing.
#include <QWidget>

#include <functional>

namespace shell {

struct Pantallas {
    std::function<void()> recepcion;             // bar 1 "RECEPCION", menu "RECEPCION DE PRODUCTOS "
    std::function<void()> trazaManual;           // bar 2 "TRAZA MANUAL", menu "TRAZA DE OPERACIONES INDIVIDUALES"
    std::function<void()> historico;             // bar 3 "CONSULTA y CANCELACIONES", menu "CONSULTA Y CANCELACION..."
    std::function<void()> ventas;                // bar 4 "VENTAS", menu "TRAZA DE TRANSACCIONES DE VENTAS ACUMULADAS"
    std::function<void()> pendientes;            // bar 5 "CONSULTA", menu "CONSULTAS DE TRANSACCIONES PENDIENTES"
    std::function<void()> stock;                 // bar 6 "STOCK", menu "CONSULTAR STOCK DE UN PRODUCTO"
    std::function<void(QWidget* boton)> datos;   // bar 7 "DATOS": the settings screen, given that button
    std::function<void()> baseGlns;              // menu "BASE DE DATOS DE GLNS DE ORIGEN"
    std::function<void()> baseEventos;           // menu "BASE DE DATOS DE EVENTOS DE TRAZA"
};

} // namespace shell
