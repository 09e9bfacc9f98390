// Test helper: a program that imports user32 and nothing beyond KnownDLLs. Under wine, whose own
// user32 imports version.dll (Windows' does not), it loads a version.dll beside itself all the
// same: the launcher cannot be told from it there by a planted DLL in its own folder.
#include <windows.h>

int wmain() { return GetSystemMetrics(SM_CXSCREEN) >= 0 ? 0 : 1; }
