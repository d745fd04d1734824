// Deleting a file named by an 8-bit path.
#pragma once
#include "WinTypes.h"

// Deletes the file; FALSE with the last error set when it can't (no such
// file: ERROR_FILE_NOT_FOUND). A folder is no file: ERROR_ACCESS_DENIED.
BOOL DeleteFileA(LPCSTR fileName);
