// Libraries loaded at run time.
#pragma once

#include <string_view>

namespace platform {

class Library {
public:
    Library() = default;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library() { free(); }

    // "name.dll" loads "name.so", in any case, from the program's folder.
    bool load(std::string_view dll_name);

    bool loaded() const { return handle_ != nullptr; }

    // The export of that name, or null.
    template <class Function>
    Function* find(const char* name) const {
        return reinterpret_cast<Function*>(address_of(name));
    }

private:
    void free();
    void* address_of(const char* name) const;

    void* handle_ = nullptr;
};

}  // namespace platform
