#pragma once
// What the MIDI layer's shared library exports: NORVA_MIDI_API marks each class and function of
// its interface. On Windows the layer exports them when it is built (NORVA_MIDI_BUILDING) and its
// users import them; elsewhere they are visible from the library. A build that links the MIDI layer
// statically (its sources compiled into another target) defines NORVA_MIDI_STATIC.
#if defined(NORVA_MIDI_STATIC)
#define NORVA_MIDI_API
#elif defined(_WIN32)
#ifdef NORVA_MIDI_BUILDING
#define NORVA_MIDI_API __declspec(dllexport)
#else
#define NORVA_MIDI_API __declspec(dllimport)
#endif
#else
#define NORVA_MIDI_API __attribute__((visibility("default")))
#endif
