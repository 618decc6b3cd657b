// What the load test asks of the stand-in for MaxAPI.dll besides Max's own functions: the classes
// an external registered, and a patcher's part (make a box, send it a message, run the main
// thread's queue, free it), with the console and the outlets recorded as text.
#pragma once

#ifdef NORVA_MAX_STANDIN_BUILD
#define NORVA_STANDIN_API extern "C" __declspec(dllexport)
#else
#define NORVA_STANDIN_API extern "C" __declspec(dllimport)
#endif

// Newline-separated names: of the classes registered in the box namespace, and of a class's
// messages (callable ones: not A_CANT) and attributes, in the order of registration.
NORVA_STANDIN_API const char* standin_classes();
NORVA_STANDIN_API const char* standin_messages(const char* class_name);
NORVA_STANDIN_API const char* standin_attributes(const char* class_name);

// A box of the class made with no arguments (nullptr when its constructor failed).
NORVA_STANDIN_API void* standin_new(const char* class_name);
// Sends a message without arguments, as Max calls its method; false when the class lacks it.
NORVA_STANDIN_API bool standin_send(void* box, const char* message);
// Runs the qelems set so far, as Max's main thread does when it is idle.
NORVA_STANDIN_API void standin_idle();
NORVA_STANDIN_API void standin_free(void* box);

// Console lines since the last call ("post: …", "warn: …", "error: …"), then the same for what
// went out of the outlets ("outlet 2: status …").
NORVA_STANDIN_API const char* standin_console();
NORVA_STANDIN_API const char* standin_outlets();
