#pragma once
// The maintenance screen "BASES": a grid over the GLN directory (1) or the event catalogue (2), edited in
// place under row locks, with delete and insert.
namespace shell {

inline constexpr int kBaseGlns = 1;
inline constexpr int kBaseEventos = 2;

// Opens the table shared, shows the screen until the user leaves it, closes every table it opened and
// returns true. Any other argument shows nothing.
bool ModificaDbf(int tabla);

} // namespace shell
