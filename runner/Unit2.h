// The conversion runner: the worker Eac3to, the translation of the
// converter's output and the process routines.
#pragma once

// Index of the file being processed; the worker's alone.
extern int CurrentFile;
