#pragma once
// The reception screen: a wholesaler's delivery, scanned or imported package by package, looked up
// against the transactions reported towards the pharmacy, then confirmed or alerted.

namespace reception {

// Opens the screen "trazarecepcion" modally over the main window; true when it closes.
bool RecibeProductos();

} // namespace reception
