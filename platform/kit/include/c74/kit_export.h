#pragma once
// What the kit's shared library exports: NORVA_KIT_API marks each class and function of its
// interface. On Windows the kit exports them when it is built (NORVA_KIT_BUILDING) and its users
// import them; elsewhere they are visible from the library. A build that links the kit
// statically (its sources compiled into another target) defines NORVA_KIT_STATIC.
#if defined(NORVA_KIT_STATIC)
#define NORVA_KIT_API
#elif defined(_WIN32)
#ifdef NORVA_KIT_BUILDING
#define NORVA_KIT_API __declspec(dllexport)
#else
#define NORVA_KIT_API __declspec(dllimport)
#endif
#else
#define NORVA_KIT_API __attribute__((visibility("default")))
#endif
