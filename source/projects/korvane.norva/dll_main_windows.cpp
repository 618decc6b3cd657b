// The external's own DLL entry point, for the Windows build against Max's SDK only.
//
// MaxAudio.lib exports a DllMain. Without one here the link takes that import, and the C runtime's
// start-up of this DLL would call MaxAudio's DllMain with our module handle. The runtime builds
// this module's statics before calling DllMain; there is nothing more to do at load or unload.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) {
    return TRUE;
}
