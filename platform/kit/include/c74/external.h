#pragma once
// Class metadata, registration and the exported entry point.
//   MIN_DESCRIPTION {"..."};  MIN_TAGS {"..."};  MIN_AUTHOR {"..."};  MIN_RELATED {"..."};
//   MIN_FLAGS {documentation_flags::do_not_generate};  (Min then leaves the shipped reference page
//   alone; the kit writes no pages at registration, so it only keeps the declaration)
//   MIN_EXTERNAL(norva);  defines ext_main, which registers the class under the name of its source
//   file (korvane.norva.cpp registers "korvane.norva").
#include "c74/kit_export.h"
#include "c74/object_base.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace c74::min {

// What Min does with the class's reference page when Max registers it.
enum class documentation_flags : int {
    none,           // rewrite docs/<class>.maxref.xml when it is older than the external
    do_not_generate // never touch the page
};

class flags {
public:
    explicit constexpr flags(documentation_flags doc)
        : m_documentation{doc} {}
    constexpr operator documentation_flags() const { return m_documentation; }

private:
    documentation_flags m_documentation{};
};

struct class_info {
    std::string name;
    std::string description;
    std::string tags;
    std::string author;
    std::string related;
    std::function<std::unique_ptr<object_base>(const atoms& args)> create;
};

NORVA_KIT_API void register_class(class_info info);
NORVA_KIT_API std::string external_name_from_file(std::string_view source_file);

namespace detail {
// The external being constructed on this thread, so that its base knows its name early.
NORVA_KIT_API void set_constructing(const std::string* name);
} // namespace detail

template <class T>
void wrap_as_max_external(const char* /*cpp_name*/, const char* source_file, void* /*module*/) {
    class_info info;
    info.name = external_name_from_file(source_file);
    info.description = T::class_description;
    info.tags = T::class_tags;
    info.author = T::class_author;
    info.related = T::class_related;
    info.create = [name = info.name](const atoms& args) -> std::unique_ptr<object_base> {
        detail::set_constructing(&name);
        auto instance = std::make_unique<T>(args);
        detail::set_constructing(nullptr);
        return instance;
    };
    register_class(std::move(info));
}

} // namespace c74::min

#define MIN_DESCRIPTION static constexpr const char* class_description
#define MIN_TAGS static constexpr const char* class_tags
#define MIN_AUTHOR static constexpr const char* class_author
#define MIN_RELATED static constexpr const char* class_related
#define MIN_FLAGS const flags class_flags

// What an external exports: ext_main alone.
#ifndef C74_EXPORT
#ifdef _WIN32
#define C74_EXPORT __declspec(dllexport)
#else
#define C74_EXPORT __attribute__((visibility("default")))
#endif
#endif

#define MIN_EXTERNAL(cls)                                                                                    \
    extern "C" C74_EXPORT void ext_main(void* r) {                                                           \
        c74::min::wrap_as_max_external<cls>(#cls, __FILE__, r);                                              \
    }
