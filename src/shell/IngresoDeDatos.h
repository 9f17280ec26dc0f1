#pragma once
// The settings screen: the pharmacy's agent type, own GLN, service user and password and tax number,
// behind a key (the stored service password).
class QAbstractButton;

namespace shell {

// Opened by the bar button "DATOS" (given as oBtnSis, not used). Brings the own row of GLNS into line
// with the stored GLN, asks the key in "claveacceso", then shows "datos" and saves the five settings on
// request. False when the key is not accepted; otherwise true unless the user or password is empty.
bool IngresoDeDatos(QAbstractButton* oBtnSis = nullptr);

} // namespace shell
