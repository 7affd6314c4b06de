// The script environment, and the library's one export.
#include "platform/paths.h"
#include "platform/text.h"
#include "standins/frameserver/interpreter.h"

using platform::AVSValue;

namespace frameserver {
namespace {

// Gives null unless the arguments are an array of exactly one string. The pointer leads into
// `arguments` and is good only as long as they are.
const std::string* only_text(const AVSValue& arguments) {
    const auto* array = std::get_if<AVSValue::Array>(&arguments.content);
    return array && array->size() == 1 ? std::get_if<std::string>(&array->front().content) : nullptr;
}

class Environment : public platform::IScriptEnvironment {
public:
    AVSValue Invoke(const char* name, const AVSValue& arguments) override {
        const std::string* script = only_text(arguments);
        if (!platform::equal_in_any_case(name, "Import") || !script) {
            throw platform::AvisynthError{"only Import with the name of a script can be invoked"};
        }
        // The interpreter only refers to the script, which is a temporary here but lives until
        // this statement ends. The budget, in contrast, is shared by all scripts that this
        // environment runs.
        return run_script(read_script(platform::native_path(*script)), budget_);
    }

    void BitBlt(uint8_t* destination, int destination_pitch, const uint8_t* source, int source_pitch, int row_size,
                int rows) override {
        if (row_size <= 0 || rows <= 0) return;
        video::copy_plane({destination, destination_pitch, row_size, rows},
                          {const_cast<uint8_t*>(source), source_pitch, row_size, rows});
    }

    int SetMemoryMax(int megabytes) override {
        // Zero or less changes nothing, so a caller can ask for the present limit that way.
        if (megabytes > 0) budget_->megabytes = megabytes;
        return budget_->megabytes;
    }

private:
    std::shared_ptr<CacheBudget> budget_ = std::make_shared<CacheBudget>();
};

}  // namespace
}  // namespace frameserver

extern "C" [[gnu::visibility("default")]] platform::IScriptEnvironment* CreateScriptEnvironment(int interface_version) {
    // A caller with another interface version gets null, not an exception. Otherwise the new
    // object passes to the caller.
    return interface_version == platform::frame_server_interface_version ? new frameserver::Environment : nullptr;
}
