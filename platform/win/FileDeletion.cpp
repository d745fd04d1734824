/*
 * Deletes a file named by an 8-bit path with unlink(), turning a failing errno into the thread's
 * last error.
 */
#include "FileDeletion.h"

#include "CodePage.h"
#include "LastError.h"

#include <cerrno>
#include <unistd.h>

BOOL DeleteFileA(LPCSTR fileName)
{
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (::unlink(win::AnsiToUtf8(fileName).c_str()) != 0) {
        win::SetLastErrorFromErrno(errno);
        return FALSE;
    }
    return TRUE;
}
