#pragma once
// Message boxes, click and beep as the main window uses them.
#include <QString>

namespace shell {

void CajaInformacion(const QString& text, const QString& title);
void CajaStop(const QString& text, const QString& title);
void CajaAlerta(const QString& text, const QString& title);
bool CajaSiNo(const QString& text, const QString& title);
void Sonido(); // SOUND: the click
void Pitido(); // the default beep

} // namespace shell
