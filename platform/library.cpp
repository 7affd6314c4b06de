#include "platform/library.h"

#include <dlfcn.h>

#include "platform/paths.h"

namespace platform {
namespace {

// A library binds its symbols to its own dependencies before the program's: the frame source's hundred-odd
// libraries then find theirs without first searching each of the program's forty-odd, Qt's among them. The
// sanitizers' run-times refuse such a library, as it would bind past them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int own_scope_first = 0;
#else
constexpr int own_scope_first = RTLD_DEEPBIND;
#endif

}  // namespace

bool Library::load(std::string_view dll_name) {
    free();
    const auto file = find_in_any_case((program_folder() / dll_name).replace_extension(".so"));
    // The code stays mapped after a free: what a library links against may keep threads and global state.
    handle_ = file ? dlopen(file->c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE | own_scope_first) : nullptr;
    return loaded();
}

void Library::free() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

void* Library::address_of(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace platform
