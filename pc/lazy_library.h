#pragma once
// A library that only some sessions need (the sound card's) is opened at its first use
// instead of with the program: it would cost every start-up the reading and relocating of
// its tables. The forwarding functions that stand in for a library's own live
// beside the code that calls them.

#include <dlfcn.h>

namespace pc {

// The library by its versioned name, or null when it cannot be loaded.
inline void* openLibrary(const char* soname) {
    return ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
}

// One of its functions, as the pointer type of the declaration the headers give it.
template <class F>
bool findIn(void* library, const char* name, F& into) {
    into = library ? reinterpret_cast<F>(::dlsym(library, name)) : nullptr;
    return into != nullptr;
}

}  // namespace pc
