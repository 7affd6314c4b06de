/*
 * Builds the user's settings in layers, a later one overwriting an earlier one. Both readers take
 * words through Values, look them up in the option table and let the option that they find store
 * its value in the GivenSettings. A value that can't be read is recorded with fail, and the
 * reading goes on.
 */
#include "encoder/app/given_settings.h"

#include "encoder/app/options.h"
#include "platform/paths.h"
#include "platform/text_file.h"

namespace movra {
namespace {

void read_command_line(GivenSettings& given, std::span<const std::string> arguments) {
    Values values = Values::of_command_line(arguments);
    while (values.items_left()) {
        const Option* option = find_switch(values.text());
        if (!option) continue;
        const Values at_switch = values;
        try {
            option->apply(given, values);
        } catch (const Unreadable&) {
            given.fail({StatusCode::switch_unreadable, std::string(option->switch_name)});
            values = at_switch;  // what was taken for its value may be the next switch
        }
    }
}

// The file to read, or nothing when there is none.
std::optional<std::filesystem::path> find_ini_file(const std::string& ini_name) {
    const auto file = ini_name.empty() ? platform::program_folder() / "QV.ini" : platform::native_path(ini_name);
    std::error_code error;
    // Only a definite "not found" starts the search in other letter cases. A file that can't be
    // examined is returned, so that the attempt to read it reports the trouble.
    if (std::filesystem::status(file, error).type() != std::filesystem::file_type::not_found) return file;
    return platform::find_in_any_case(file);
}

void read_ini_file(GivenSettings& given, const std::string& ini_name) {
    const auto file = find_ini_file(ini_name);
    if (!file) {
        if (!ini_name.empty()) given.warnings.push_back("can't find ini file, using the defaults: " + ini_name);
        return;
    }
    const platform::SettingsLines read = platform::read_settings_lines(*file);
    if (read.lines) {
        read_ini_lines(given, *read.lines);
    } else {
        given.fail({read.too_large ? StatusCode::ini_unreadable : StatusCode::ini_not_opened, file->string()});
    }
}

bool asks_for_vbr(const GivenSettings& given) {
    return given.vbr_mode || given.settings.bitrate > 0 || given.file_size_kbytes > 0;
}

}  // namespace

void read_ini_lines(GivenSettings& given, std::span<const std::string> lines) {
    // Moves on by one line even after an option that took several. The rest of a zone list comes
    // by again and is passed over, as its lines don't begin with '*'.
    for (; !lines.empty(); lines = lines.subspan(1)) {
        if (!lines.front().starts_with('*')) continue;
        Values values = Values::of_lines(lines);
        const Option* option = find_key(values.word());
        try {
            if (option) option->apply(given, values);
        } catch (const Unreadable&) {
            given.fail({StatusCode::ini_unreadable, std::string(option->key)});
        }
    }
}

GivenSettings read_settings(std::span<const std::string> arguments) {
    // The command line is read twice: it names the ini file that it overrides.
    GivenSettings switches;
    read_command_line(switches, arguments);

    GivenSettings given;
    if (!switches.no_ini_flag) read_ini_file(given, switches.ini_name);
    // A quantiser from the ini file would win over a VBR mode, so a switch such as "-b 4000"
    // clears it. A "-cq" among the same arguments sets it again in the reading below.
    if (asks_for_vbr(switches)) given.quantiser_mode.reset();
    read_command_line(given, arguments);
    return given;
}

}  // namespace movra
