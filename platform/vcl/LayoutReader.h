// Builds a form's window and controls from its layout resource.
#pragma once
#include "Forms.h"

// Throws EResNotFound for a missing layout and Exception for a damaged one
// (unreadable, or not matching the form's published fields and methods).
QWidget* BuildLayout(TForm* form, const char* resourceName, const TLayoutBinding& published,
                     TPosition& position);
