// The functions that a script can call, with their parameters.
#pragma once

#include <set>
#include <string_view>

#include "standins/frameserver/arguments.h"
#include "standins/frameserver/script.h"

namespace frameserver {

// What the calls of one script share.
struct Context {
    const Script& script;
    std::shared_ptr<CacheBudget> budget;
    std::set<std::string_view> loaded_plugins{};
};

struct Function {
    std::string_view name;
    ClipRef (*call)(Arguments&, Context&);  // null from a function that gives no clip
    std::string_view plugin{};              // that has to be loaded first
};

// By its name in any case; null when there is none.
const Function* find_function(std::string_view name);

}  // namespace frameserver
