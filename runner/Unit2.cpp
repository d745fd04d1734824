/*
 * Defines CurrentFile as a plain int that starts at zero.
 */
#include "Unit2.h"

int CurrentFile = 0;
