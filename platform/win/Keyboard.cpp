/*
 * Derives a virtual-key code from a Qt key event, falling back to the physical key's X11 code when
 * the key Qt reports is not A–Z or 0–9.
 */
#include "Keyboard.h"

#include <QKeyEvent>

namespace {
// X11 key codes (evdev + 8) of the letter keys, by their QWERTY letters.
WORD LetterOfKeyCode(quint32 code)
{
    static const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static const quint32 firsts[] = {24, 38, 52};
    for (int r = 0; r < 3; ++r) {
        quint32 len = quint32(strlen(rows[r]));
        // Keys in a row have consecutive codes: code 38 is 'A' and 40 is 'D'. Codes outside the
        // three rows give 0.
        if (code >= firsts[r] && code < firsts[r] + len) return WORD(rows[r][code - firsts[r]]);
    }
    return 0;
}
}  // namespace

WORD VirtualKeyOf(const QKeyEvent& event)
{
    int key = event.key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return WORD(key);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return WORD(key);
    if (WORD letter = LetterOfKeyCode(event.nativeScanCode())) return letter;
    // Any other key keeps the low 16 bits of Qt's key value.
    return WORD(key & 0xFFFF);
}
