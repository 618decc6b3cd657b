// A stand-in for Max's MaxAPI.dll, as far as an external built with Min-API calls it while Max
// loads it, makes a box, sends it messages and frees it: classes, methods and attributes are kept
// by name, symbols interned, the console and the outlets recorded as text, qelems run when the
// test says the main thread is idle. Clocks are kept but never fire (no time passes). Files,
// dictionaries and the UI are absent: their functions report failure, as Max does for a name it
// cannot find.
#define NORVA_MAX_STANDIN_BUILD
#include "tests/min_api/max_load/standin.h"

#include "c74_max.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace c74::max {

namespace {

// Max keeps every function as a `method` and calls it with the arguments its kind takes.
template <class Function>
Function as(method m) {
    // GCC exempts void (*)() from its warning about casts between function types, hence the
    // detour. Nothing checks the result: Function must be the signature that m really has, or the
    // call is undefined.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(m));
}

struct standin_method {
    std::string name;
    method fn;
    long type; // the first argument type: A_NOTHING, A_GIMME, A_LONG, A_CANT, …
};

// Its address is what Min holds as a t_object*, so an entry must neither move nor be freed while
// an external may still use it.
struct standin_attribute {
    // An interned symbol, so a lookup by name is a pointer comparison.
    t_symbol* name;
    method get;
    method set;
};

// Min sees it as an opaque t_class*, and the class_* functions cast it back.
struct standin_class {
    std::string name;
    method mnew;
    method mfree;
    long size;
    std::vector<standin_method> methods;
    std::vector<standin_attribute*> attributes;
};

struct standin_timed { // a clock or a qelem
    void* owner;
    method fn;
    // True from a set or delay call until it is unset. standin_idle acts on it for qelems only,
    // and clears it there.
    bool set;
};

struct standin_outlet {
    void* owner;
    int index;
};

// One table for the whole process; Min calls from its static initialisers on (gensym).
struct standin_state {
    // Recursive because functions that hold it call others that take it again, such as
    // class_register calling gensym.
    std::recursive_mutex lock;
    std::map<std::string, std::unique_ptr<t_symbol>> symbols;
    std::map<std::string, std::unique_ptr<standin_class>> classes;
    // Names registered in the "box" name space only, in the order of registration; `classes` also
    // holds those never registered.
    std::vector<std::string> registered;
    // The live boxes by address. object_free runs a class's free method only for a pointer found
    // here.
    std::map<void*, standin_class*> boxes;
    // Lets object_method_imp recognise an attribute object by its address before reading anything
    // from it.
    std::set<standin_attribute*> attributes;
    // The key is the address of the entry's own standin_timed, which is also the t_clock* given
    // out, so erasing the entry frees the clock. The qelems below work the same way.
    std::map<void*, std::unique_ptr<standin_timed>> clocks;
    std::map<void*, std::unique_ptr<standin_timed>> qelems;
    std::vector<std::unique_ptr<standin_outlet>> outlets;
    std::map<void*, int> outlet_counts;
    std::string console;
    std::string outputs;
    std::string text; // what the last standin_* text function returned
    // Whichever thread first calls state() counts as the main thread for the life of the process.
    DWORD main_thread = GetCurrentThreadId();
};

standin_state& state() {
    static standin_state* s = new standin_state; // never destroyed: the external may outlive it
    return *s;
}

using guard = std::lock_guard<std::recursive_mutex>;

// Takes no lock itself: the caller must hold it, and the same goes for attribute_of.
standin_class* class_named(const std::string& name) {
    const auto found = state().classes.find(name);
    return found == state().classes.end() ? nullptr : found->second.get();
}

// Null both for a pointer that is no live box and for a name its class lacks. Comparing symbols by
// pointer works because gensym keeps one per text.
standin_attribute* attribute_of(void* box, t_symbol* name) {
    const auto found = state().boxes.find(box);
    if (found == state().boxes.end()) return nullptr;
    for (auto* a : found->second->attributes)
        if (a->name == name) return a;
    return nullptr;
}

// Symbol "a", long 1 and float 0.5 give "a 1 0.5". A whole float loses its point, so 2.0 reads "2"
// just like the long. Types other than these three become "?".
std::string atoms_text(long ac, const t_atom* av) {
    std::string text;
    for (long i = 0; i < ac; ++i) {
        // Tests the text, not the index, so a leading empty symbol adds no space.
        if (!text.empty()) text += ' ';
        switch (av[i].a_type) {
        case A_LONG:
            text += std::to_string(av[i].a_w.w_long);
            break;
        case A_FLOAT: {
            char number[32];
            std::snprintf(number, sizeof number, "%g", av[i].a_w.w_float);
            text += number;
            break;
        }
        case A_SYM:
            text += av[i].a_w.w_sym ? av[i].a_w.w_sym->s_name : "";
            break;
        default:
            text += "?";
            break;
        }
    }
    return text;
}

void console_line(const char* kind, const char* format, va_list args) {
    char line[4096];
    // A line longer than 4095 characters is cut. Formatting works on the local buffer, so the lock
    // is needed only for the append.
    std::vsnprintf(line, sizeof line, format, args);
    const guard g{state().lock};
    state().console += std::string{kind} + ": " + line + "\n";
}

} // namespace

// ---- symbols and atoms

t_symbol* gensym(C74_CONST char* s) {
    const guard g{state().lock};
    // A null name is treated as the empty one. Equal texts must give the same pointer, since
    // symbols are compared by address throughout this code.
    auto& slot = state().symbols[s ? s : ""];
    if (!slot) {
        slot = std::make_unique<t_symbol>();
        // The symbol needs a copy of its own because the caller's buffer may be short-lived.
        // Symbols are never removed, so the copy is not freed either.
        slot->s_name = _strdup(s ? s : "");
        slot->s_thing = nullptr;
    }
    return slot.get();
}

t_symbol* gensym_tr(const char* s) {
    return gensym(s);
}

// A null atom or one that holds no number reads as 0, and a long is converted: 3 gives 3.0.
t_atom_float atom_getfloat(const t_atom* a) {
    if (!a) return 0;
    if (a->a_type == A_FLOAT) return a->a_w.w_float;
    if (a->a_type == A_LONG) return static_cast<t_atom_float>(a->a_w.w_long);
    return 0;
}

t_atom_long atom_getlong(const t_atom* a) {
    if (!a) return 0;
    if (a->a_type == A_LONG) return a->a_w.w_long;
    // The cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (a->a_type == A_FLOAT) return static_cast<t_atom_long>(a->a_w.w_float);
    return 0;
}

void* atom_getobj(const t_atom* a) {
    return a && a->a_type == A_OBJ ? a->a_w.w_obj : nullptr;
}

t_symbol* atom_getsym(const t_atom* a) {
    // Falls back to the empty symbol rather than null, so a caller may read s_name without a
    // check.
    return a && a->a_type == A_SYM ? a->a_w.w_sym : gensym("");
}

t_max_err atom_setfloat(t_atom* a, double b) {
    a->a_type = A_FLOAT;
    a->a_w.w_float = b;
    return MAX_ERR_NONE;
}

t_max_err atom_setlong(t_atom* a, t_atom_long b) {
    a->a_type = A_LONG;
    a->a_w.w_long = b;
    return MAX_ERR_NONE;
}

t_max_err atom_setobj(t_atom* a, void* b) {
    a->a_type = A_OBJ;
    a->a_w.w_obj = static_cast<t_object*>(b);
    return MAX_ERR_NONE;
}

t_max_err atom_setsym(t_atom* a, t_symbol* b) {
    a->a_type = A_SYM;
    a->a_w.w_sym = b;
    return MAX_ERR_NONE;
}

t_max_err atom_gettext(long ac, t_atom* av, long* textsize, char** text, long) {
    const std::string joined = atoms_text(ac, av);
    // The caller's buffer is used only if it holds the text and its terminator: "a b" needs 4
    // bytes. Otherwise *text and *textsize are set to a new block, which comes from malloc so that
    // sysmem_freeptr can release it.
    if (!*text || *textsize < static_cast<long>(joined.size() + 1)) {
        *text = static_cast<char*>(std::malloc(joined.size() + 1));
        *textsize = static_cast<long>(joined.size() + 1);
    }
    std::memcpy(*text, joined.c_str(), joined.size() + 1);
    return MAX_ERR_NONE;
}

// ---- memory

t_ptr sysmem_newptr(t_ptr_size size) {
    // The block is zeroed, and a size of 0 still asks for one byte, so null can only mean that
    // memory ran out.
    return static_cast<t_ptr>(std::calloc(1, size ? size : 1));
}
void sysmem_freeptr(void* ptr) {
    // Must stay the counterpart of both the calloc above and the malloc in atom_gettext.
    std::free(ptr);
}

// ---- classes

t_class* class_new(C74_CONST char* name, C74_CONST method mnew, C74_CONST method mfree, long size,
                   C74_CONST method, short, ...) {
    const guard g{state().lock};
    auto made = std::make_unique<standin_class>();
    made->name = name;
    made->mnew = mnew;
    made->mfree = mfree;
    // object_alloc takes the size of a box from here, so it must cover the external's whole
    // object.
    made->size = size;
    auto* c = made.get();
    state().classes[name] = std::move(made);
    return reinterpret_cast<t_class*>(c);
}

t_max_err class_addmethod(t_class* c, C74_CONST method m, C74_CONST char* name, ...) {
    va_list types;
    va_start(types, name);
    // Only the first type is kept, as it alone decides how standin_send may call the method. It is
    // read as an int because that is how the constants travel through "...", and at least one must
    // be passed.
    const long type = va_arg(types, int);
    va_end(types);
    const guard g{state().lock};
    reinterpret_cast<standin_class*>(c)->methods.push_back({name, m, type});
    return MAX_ERR_NONE;
}

t_object* attr_offset_new(C74_CONST char* name, C74_CONST t_symbol*, long, C74_CONST method mget,
                          C74_CONST method mset, long) {
    const guard g{state().lock};
    // Type, flags and offset are dropped, so values pass through mget and mset only. An attribute
    // that lacks one of them answers MAX_ERR_GENERIC for that direction.
    auto* a = new standin_attribute{gensym(name), mget, mset};
    state().attributes.insert(a);
    return reinterpret_cast<t_object*>(a);
}

t_object* attr_offset_array_new(C74_CONST char* name, t_symbol* type, long, long flags, method mget,
                                method mset, long, long offset) {
    return attr_offset_new(name, type, flags, mget, mset, offset);
}

t_max_err class_addattr(t_class* c, t_object* attr) {
    const guard g{state().lock};
    // From here on the attribute can be found by name on the class's boxes; attr_offset_new alone
    // does not tie it to a class.
    reinterpret_cast<standin_class*>(c)->attributes.push_back(reinterpret_cast<standin_attribute*>(attr));
    return MAX_ERR_NONE;
}

// Attributes of attributes (label, style, order, …) say how the inspector shows them: not kept.
t_max_err class_attr_addattr_atoms(t_class*, C74_CONST char*, C74_CONST char*, t_symbol*, long, long,
                                   t_atom*) {
    return MAX_ERR_NONE;
}
t_max_err class_attr_addattr_format(t_class*, C74_CONST char*, C74_CONST char*, C74_CONST t_symbol*, long,
                                    C74_CONST char*, ...) {
    return MAX_ERR_NONE;
}
t_max_err class_attr_addattr_parse(t_class*, C74_CONST char*, C74_CONST char*, t_symbol*, long,
                                   C74_CONST char*) {
    return MAX_ERR_NONE;
}
void class_attr_setstyle(t_class*, const char*) {}
void class_time_addattr(t_class*, const char*, const char*, long) {}
t_max_err class_parameter_register_default_color(t_class*, t_symbol*, t_symbol*) {
    return MAX_ERR_NONE;
}
// Succeeds for any name and always gives opaque black.
t_max_err object_parameter_color_get(t_object*, t_symbol*, t_jrgba* jrgba) {
    *jrgba = t_jrgba{0, 0, 0, 1};
    return MAX_ERR_NONE;
}

// The result is the attribute object itself, which can then be asked for its name through
// object_method_imp.
void* class_attr_get(t_class* c, t_symbol* attrname) {
    const guard g{state().lock};
    for (auto* a : reinterpret_cast<standin_class*>(c)->attributes)
        if (a->name == attrname) return a;
    return nullptr;
}

t_max_err class_register(t_symbol* name_space, t_class* c) {
    const guard g{state().lock};
    // Another name space is accepted as well, but such a class does not show up in
    // standin_classes.
    if (name_space == gensym("box")) state().registered.push_back(reinterpret_cast<standin_class*>(c)->name);
    return MAX_ERR_NONE;
}

// Ignores the name space and looks among the classes made by class_new, registered or not.
t_class* class_findbyname(t_symbol*, t_symbol* classname) {
    const guard g{state().lock};
    return reinterpret_cast<t_class*>(class_named(classname->s_name));
}

// ---- objects

void* object_alloc(t_class* c) {
    const guard g{state().lock};
    auto* sc = reinterpret_cast<standin_class*>(c);
    void* box = std::calloc(1, static_cast<std::size_t>(sc->size));
    // Recorded before the external has built its object, so class and attribute lookups already
    // work while its constructor runs.
    state().boxes[box] = sc;
    return box;
}

t_max_err object_free(void* x) {
    if (!x) return MAX_ERR_NONE;
    std::unique_lock<std::recursive_mutex> g{state().lock};
    // erase returns the number of entries removed, so a clock or qelem is destroyed here and the
    // call ends. Only other pointers go on to the box lookup.
    if (state().clocks.erase(x) || state().qelems.erase(x)) return MAX_ERR_NONE;
    const auto found = state().boxes.find(x);
    if (found == state().boxes.end()) return MAX_ERR_NONE; // outlets, proxies: the box's
    standin_class* c = found->second;
    // The free method is the external's code and may wait for its own threads. If one of those
    // called in here while the lock was held, both would hang, and a recursive mutex helps only
    // within one thread.
    g.unlock();
    if (c->mfree) as<void (*)(void*)>(c->mfree)(x);
    g.lock();
    // The entry goes only after the free method, which may still look up the box, and before the
    // memory is released, so no listed address is ever a freed one.
    state().boxes.erase(x);
    std::free(x);
    return MAX_ERR_NONE;
}

t_symbol* object_classname(void* x) {
    const guard g{state().lock};
    const auto found = state().boxes.find(x);
    // An address that is no live box gives the empty symbol, not null.
    return gensym(found == state().boxes.end() ? "" : found->second->name.c_str());
}

long object_classname_compare(void* x, t_symbol* name) {
    return object_classname(x) == name;
}

// What Min asks of an attribute object: its name.
void* object_method_imp(void* x, void* sym, void*, void*, void*, void*, void*, void*, void*, void*) {
    const guard g{state().lock};
    // The cast is made before x is known to be an attribute, so nothing may be read through `a`
    // until the set on the next line has confirmed it.
    auto* a = static_cast<standin_attribute*>(x);
    if (state().attributes.count(a) && sym == gensym("getname")) return a->name;
    return nullptr;
}

void* object_new_imp(void*, void*, void*, void*, void*, void*, void*, void*, void*, void*) {
    return nullptr;
}

// This function and the next two report success and record nothing, so a notification reaches no
// listener.
t_max_err object_attach_byptr_register(void*, void*, t_symbol*) {
    return MAX_ERR_NONE;
}
t_max_err object_notify(void*, t_symbol*, void*) {
    return MAX_ERR_NONE;
}
t_max_err object_obex_storeflags(void*, t_symbol*, t_object*, long) {
    return MAX_ERR_NONE;
}

t_max_err object_attr_setvalueof(void* x, t_symbol* s, long argc, t_atom* argv) {
    standin_attribute* a = nullptr;
    {
        // The lock covers the lookup only and is released before the setter runs, since that is
        // the external's code and may call back or wait for another thread. The attribute stays
        // valid because none is ever deleted.
        const guard g{state().lock};
        a = attribute_of(x, s);
    }
    // An unknown box, an unknown name and an attribute without a setter all give this same error.
    if (!a || !a->set) return MAX_ERR_GENERIC;
    return as<t_max_err (*)(void*, void*, long, t_atom*)>(a->set)(x, a, argc, argv);
}

t_max_err object_attr_getvalueof(void* x, t_symbol* s, long* argc, t_atom** argv) {
    standin_attribute* a = nullptr;
    {
        const guard g{state().lock};
        a = attribute_of(x, s);
    }
    if (!a || !a->get) return MAX_ERR_GENERIC;
    return as<t_max_err (*)(void*, void*, long*, t_atom**)>(a->get)(x, a, argc, argv);
}

t_atom_long object_attr_getlong(void* x, t_symbol* s) {
    long ac = 0;
    t_atom* av = nullptr;
    // A failed read or an empty value gives 0, which the caller can't tell from a stored 0.
    if (object_attr_getvalueof(x, s, &ac, &av) != MAX_ERR_NONE || ac < 1) return 0;
    const t_atom_long value = atom_getlong(av);
    // The getter allocated the array, as av went in null, and it is up to this function to release
    // it.
    sysmem_freeptr(av);
    return value;
}

// The index of the first symbol that starts with "@", or ac if there is none: for 1 2 @poll 500 it
// is 2.
long attr_args_offset(short ac, t_atom* av) {
    for (short i = 0; i < ac; ++i)
        if (av[i].a_type == A_SYM && av[i].a_w.w_sym->s_name[0] == '@') return i;
    return ac;
}

// @name value… pairs after the arguments, set in order.
void attr_args_process(void* x, short ac, t_atom* av) {
    // Traced for 1 @a 5 @b 2 3: i starts at 1, end stops at 3, and a gets 3 - 1 - 1 = 1 value.
    // Then i is 3, end reaches 6, and b gets two.
    for (short i = static_cast<short>(attr_args_offset(ac, av)); i < ac;) {
        t_symbol* name = gensym(av[i].a_w.w_sym->s_name + 1);
        short end = static_cast<short>(i + 1);
        while (end < ac && !(av[end].a_type == A_SYM && av[end].a_w.w_sym->s_name[0] == '@'))
            ++end;
        // The result is dropped, so a name the class lacks is skipped without a console line. An
        // "@name" directly followed by another passes a count of 0 to the setter.
        object_attr_setvalueof(x, name, end - i - 1, av + i + 1);
        i = end;
    }
}

// ---- the console

void object_post(t_object*, C74_CONST char* s, ...) {
    va_list args;
    va_start(args, s);
    // The object pointer is ignored: the lines of all boxes go into one text, told apart only by
    // the kind in front.
    console_line("post", s, args);
    va_end(args);
}

void object_warn(t_object*, C74_CONST char* s, ...) {
    va_list args;
    va_start(args, s);
    console_line("warn", s, args);
    va_end(args);
}

void object_error(t_object*, C74_CONST char* s, ...) {
    va_list args;
    va_start(args, s);
    console_line("error", s, args);
    va_end(args);
}

// ---- inlets and outlets

void* outlet_new(void* x, C74_CONST char*) {
    const guard g{state().lock};
    // The post-increment hands out the current count as the index, 0 on the first call for an
    // address, and leaves the next one ready.
    state().outlets.push_back(
        std::make_unique<standin_outlet>(standin_outlet{x, state().outlet_counts[x]++}));
    return state().outlets.back().get();
}

void* outlet_anything(t_outlet* x, t_symbol* s, short ac, t_atom* av) {
    const guard g{state().lock};
    auto* o = reinterpret_cast<standin_outlet*>(x);
    // Gives lines such as "outlet 1: count 0". The space and the atoms follow only if there are
    // any, so a bare message ends with its name.
    std::string line = "outlet " + std::to_string(o->index) + ": " + (s ? s->s_name : "");
    if (ac > 0) line += " " + atoms_text(ac, av);
    state().outputs += line + "\n";
    return nullptr;
}

void* outlet_list(t_outlet* x, t_symbol*, short ac, t_atom* av) {
    // The symbol passed in is ignored, so a list of 1 and 2 is recorded as "list 1 2".
    return outlet_anything(x, gensym("list"), ac, av);
}

void* proxy_new(void* x, long, long*) {
    return x;
}
// Makes each message look as if it came in at the first inlet.
long proxy_getinlet(t_object*) {
    return 0;
}

void binbuf_insert(t_binbuf*, t_symbol*, short, t_atom*) {}

// ---- threads, time, clocks and queues

short systhread_ismainthread() {
    return GetCurrentThreadId() == state().main_thread;
}
short systhread_istimerthread() {
    return 0;
}

// Time stands still at 0, so the difference between two readings is 0 too.
double time_getms(t_timeobject*) {
    return 0;
}
void clock_getftime(double* time) {
    *time = 0;
}
t_scheduler* scheduler_fromobject(t_object*) {
    return nullptr;
}

t_clock* clock_new(void* obj, method fn) {
    const guard g{state().lock};
    auto made = std::make_unique<standin_timed>(standin_timed{obj, fn, false});
    // The address is taken before the move, which empties `made` but leaves the object where it
    // is.
    void* key = made.get();
    state().clocks[key] = std::move(made);
    return static_cast<t_clock*>(key);
}

// The delay is dropped and the clock only marked as set. A clock that is already freed is not
// found, so the call does nothing.
void clock_fdelay(t_clock* x, double) {
    const guard g{state().lock};
    const auto found = state().clocks.find(x);
    if (found != state().clocks.end()) found->second->set = true;
}

void clock_unset(t_clock* x) {
    const guard g{state().lock};
    const auto found = state().clocks.find(x);
    if (found != state().clocks.end()) found->second->set = false;
}

void* qelem_new(void* obj, method fn) {
    const guard g{state().lock};
    auto made = std::make_unique<standin_timed>(standin_timed{obj, fn, false});
    void* key = made.get();
    state().qelems[key] = std::move(made);
    return key;
}

void qelem_set(t_qelem* x) {
    const guard g{state().lock};
    const auto found = state().qelems.find(x);
    // Only a flag, so several calls before the next standin_idle lead to one run.
    if (found != state().qelems.end()) found->second->set = true;
}

void qelem_unset(t_qelem* x) {
    const guard g{state().lock};
    const auto found = state().qelems.find(x);
    if (found != state().qelems.end()) found->second->set = false;
}

void qelem_free(t_qelem* x) {
    // object_free looks among the qelems before the boxes, so this erases the entry and with it
    // any run still pending.
    object_free(x);
}

// On the main thread Max runs a deferred call at once.
void* defer(void* ob, method fn, t_symbol* sym, short argc, t_atom* argv) {
    // Runs on the calling thread, whichever that is, and returns when fn has finished. argv is
    // therefore still the caller's array and needs no copy.
    as<void (*)(void*, t_symbol*, short, t_atom*)>(fn)(ob, sym, argc, argv);
    return nullptr;
}

// ---- what this stand-in lacks: files, dictionaries, the patcher's view

short locatefile_extended(char*, short*, t_fourcc*, C74_CONST t_fourcc*, short) {
    // In these path functions a result other than 0 means failure; the output parameters are left
    // untouched.
    return 1;
}
void typelist_make(t_fourcc*, long, short* numtypes) {
    *numtypes = 0;
}
short path_createfolder(C74_CONST short, C74_CONST char*, short*) {
    return 1;
}
short path_frompathname(C74_CONST char*, short*, char*) {
    return 1;
}
t_max_err path_toabsolutesystempath(const short, const char*, char*) {
    return MAX_ERR_GENERIC;
}
short path_getfilemoddate(C74_CONST char*, C74_CONST short, t_ptr_uint*) {
    return 1;
}
short path_getmoddate(short, t_ptr_uint*) {
    return 1;
}
short path_getpath(short, const char*, short*) {
    return 1;
}
short path_nameconform(C74_CONST char* src, char* dst, long, long) {
    // The name is copied unchanged, so dst must have room for all of src and its terminator.
    std::memcpy(dst, src, std::strlen(src) + 1);
    return 0;
}
t_dictionary* dictionary_new() {
    return nullptr;
}
t_dictionary* dictobj_findregistered_retain(t_symbol*) {
    return nullptr;
}
t_max_err dictobj_release(t_dictionary*) {
    return MAX_ERR_NONE;
}
t_max_err jbox_get_rect_for_view(t_object*, t_object*, t_rect*) {
    return MAX_ERR_GENERIC;
}
t_object* patcherview_get_jgraphics(t_object*) {
    return nullptr;
}

} // namespace c74::max

// ---- the test's side

namespace {

using namespace c74::max;

// The string has to outlive the call that built it, as only a pointer goes back. That pointer
// holds until the next text function, so a test must copy the result before it asks for another.
const char* keep(std::string text) {
    state().text = std::move(text);
    return state().text.c_str();
}

} // namespace

const char* standin_classes() {
    const guard g{state().lock};
    std::string names;
    for (const auto& name : state().registered)
        names += name + "\n";
    return keep(names);
}

// One name per line. An unknown class gives an empty text, the same as a class without such
// messages.
const char* standin_messages(const char* class_name) {
    const guard g{state().lock};
    std::string names;
    if (auto* c = class_named(class_name))
        for (const auto& m : c->methods)
            if (m.type != A_CANT) names += m.name + "\n";
    return keep(names);
}

const char* standin_attributes(const char* class_name) {
    const guard g{state().lock};
    std::string names;
    if (auto* c = class_named(class_name))
        for (auto* a : c->attributes)
            names += std::string{a->name->s_name} + "\n";
    return keep(names);
}

void* standin_new(const char* class_name) {
    method mnew = nullptr;
    {
        const guard g{state().lock};
        if (auto* c = class_named(class_name)) mnew = c->mnew;
    }
    if (!mnew) return nullptr;
    // Called after the lock is released, as the constructor is the external's code. It gets the
    // class name and no arguments, like a box typed with nothing behind its name.
    return as<void* (*)(t_symbol*, long, t_atom*)>(mnew)(gensym(class_name), 0, nullptr);
}

bool standin_send(void* box, const char* message) {
    // Starts with a null fn, which afterwards means that no method matched. It holds a copy, so
    // the call below needs neither the lock nor the list.
    standin_method found{};
    {
        const guard g{state().lock};
        const auto b = state().boxes.find(box);
        if (b == state().boxes.end()) return false;
        // The loop doesn't stop at a match, so of several methods with one name the last one added
        // is called.
        for (const auto& m : b->second->methods)
            if (m.name == message && m.type != A_CANT) found = m;
    }
    if (!found.fn) return false;
    // The stored type picks the signature for the cast. A_GIMME methods get the message's name and
    // zero atoms, so they must cope with an empty list.
    switch (found.type) {
    case A_NOTHING:
        as<void (*)(void*)>(found.fn)(box);
        return true;
    case A_GIMME:
        as<void (*)(void*, t_symbol*, long, t_atom*)>(found.fn)(box, gensym(message), 0, nullptr);
        return true;
    default:
        return false; // a message that needs an argument
    }
}

void standin_idle() {
    std::vector<standin_timed> due;
    {
        const guard g{state().lock};
        for (auto& [key, q] : state().qelems)
            if (q->set) {
                // Cleared before the call, so a function that sets its own qelem again stays due
                // for the next standin_idle instead of being lost or looping here.
                q->set = false;
                due.push_back(*q);
            }
    }
    // Runs without the lock, as other threads may need it meanwhile. The order is that of the
    // addresses in the map, not the order in which the qelems were set.
    for (const auto& q : due)
        as<void (*)(void*)>(q.fn)(q.owner);
}

void standin_free(void* box) {
    object_free(box);
}

const char* standin_console() {
    const guard g{state().lock};
    std::string lines;
    // The swap empties the stored console, so each call returns only what was written since the
    // last one. standin_outlets does the same for the messages.
    lines.swap(state().console);
    return keep(lines);
}

const char* standin_outlets() {
    const guard g{state().lock};
    std::string lines;
    lines.swap(state().outputs);
    return keep(lines);
}
