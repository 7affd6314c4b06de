/*
 * Reads and writes whole files, with paths going through native_path() first, and turns failures
 * of loading and saving into exceptions that carry the file's name.
 */
#include "frontend/window/documents.h"

#include <fstream>
#include <stdexcept>

#include "platform/paths.h"
#include "platform/text_file.h"

namespace zorbel {
namespace {

[[noreturn]] void cannot_create(const std::string& file) { throw std::runtime_error("Cannot create file " + file); }

}  // namespace

std::string load_text(const std::string& file) {
    if (auto text = platform::read_text(platform::native_path(file))) return *text;
    throw std::runtime_error("Cannot open file " + file);
}

void save_text(const std::string& file, std::string_view text) {
    std::ofstream stream(platform::native_path(file), std::ios::binary);
    stream << text;
    // Closing flushes the buffer, so the test after it also catches a write that fails only then,
    // as on a full disk.
    stream.close();
    if (!stream) cannot_create(file);
}

std::string text_of(const Lines& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

void FileIn::save(std::string_view text) const {
    if (directory.empty()) cannot_create(path());
    save_text(path(), text);
}

void FileIn::remove() const {
    // A file that is missing or can't be removed is passed over in silence.
    std::error_code ignored;
    std::filesystem::remove(platform::native_path(path()), ignored);
}

}  // namespace zorbel
