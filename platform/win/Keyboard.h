// Virtual-key codes: the key pressed, whatever keyboard layout is active.
#pragma once
#include "WinTypes.h"

class QKeyEvent;

inline constexpr WORD VK_A = 0x41;

// A letter key gives its Latin capital ('A' = 65) also under a Cyrillic
// layout: the code comes from the physical key where the typed character is
// no Latin letter.
WORD VirtualKeyOf(const QKeyEvent& event);
