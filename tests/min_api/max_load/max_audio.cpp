// A stand-in for Max's MaxAudio.dll: the buffer~ functions that Min's buffer_reference brings into
// every external. The object holds no buffer~, so none is ever found.
#include <cstdint>

extern "C" {
__declspec(dllexport) void* buffer_ref_getobject(void*) {
    return nullptr;
}
__declspec(dllexport) std::intptr_t buffer_getinfo(void*, void*) {
    return -1;
}
__declspec(dllexport) std::intptr_t buffer_edit_begin(void*) {
    return -1;
}
__declspec(dllexport) std::intptr_t buffer_edit_end(void*, long) {
    return -1;
}
__declspec(dllexport) float* buffer_locksamples(void*) {
    return nullptr;
}
__declspec(dllexport) void buffer_unlocksamples(void*) {}
}
