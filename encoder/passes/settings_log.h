// The settings in force, in words: the settings block of the log, and the rows of the dialog.
#pragma once

#include <string>
#include <vector>

#include "encoder/base/reporter.h"
#include "encoder/base/settings.h"

namespace movra {

struct SettingRow {
    std::string label;
    std::string value;
};
using SettingRows = std::vector<SettingRow>;

// The input, the output and the log.
SettingRows file_rows(const EncSettings& settings);

// What every run has, followed by the options that this one uses.
SettingRows setting_rows(const EncSettings& settings);

void write_settings_log(Reporter& reporter, const EncSettings& settings);

}  // namespace movra
