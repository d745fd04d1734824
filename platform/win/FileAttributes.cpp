/*
 * Reports whether an 8-bit path names a folder, another file, or nothing stat() can reach.
 */
#include "FileAttributes.h"

#include "CodePage.h"

#include <sys/stat.h>

DWORD GetFileAttributesA(LPCSTR fileName)
{
    struct stat st;
    if (!fileName || stat(win::AnsiToUtf8(fileName).c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
    return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}
