// A stand-in for Max's jitlib.dll: the one Jitter function Min's attributes bring into every
// external, called only for a Jitter class.
#include <cstdint>

extern "C" __declspec(dllexport) std::intptr_t jit_class_addattr(void*, void*) {
    return -1;
}
