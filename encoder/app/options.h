// The table of the ini keys and the switches.
#pragma once

#include <string_view>

#include "encoder/app/given_settings.h"
#include "encoder/app/values.h"

namespace movra {

struct Option {
    std::string_view key;  // either name may be empty
    std::string_view switch_name;
    void (*apply)(GivenSettings&, Values&);  // throws Unreadable
};

// Null for an unknown word. Keys and switches may be written in any case; only their values keep it.
const Option* find_key(std::string_view word);
const Option* find_switch(std::string_view argument);

}  // namespace movra
