#include "platform/library.h"

#include <dlfcn.h>

#include "platform/paths.h"

namespace platform {

bool Library::load(std::string_view dll_name) {
    free();
    const auto file = find_in_any_case((program_folder() / dll_name).replace_extension(".so"));
    // The code stays mapped after a free: what a library links against may keep threads and global state.
    handle_ = file ? dlopen(file->c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE) : nullptr;
    return loaded();
}

void Library::free() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
}

void* Library::address_of(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace platform
