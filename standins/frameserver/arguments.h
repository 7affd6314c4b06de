// The arguments of one call. A function takes its parameters from them in their order, each by its name or else from
// the next argument without a name.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "standins/frameserver/clip.h"

namespace frameserver {

struct Argument {
    std::string label;
    platform::AVSValue value;
};

// A parameter with a fallback may be left out.
class Arguments {
public:
    Arguments(std::vector<Argument> arguments, ClipRef last) : rest_(std::move(arguments)), last_(std::move(last)) {}

    // The leading clips, or else `last`.
    std::vector<ClipRef> clips();
    ClipRef clip();

    int integer(std::string_view name, int low, int high, std::optional<int> fallback = {});
    double number(std::string_view name, std::optional<double> fallback = {});
    bool flag(std::string_view name, bool fallback);
    std::string text(std::string_view name);

    // Whether there is an argument of that name.
    bool has(std::string_view name) { return find(name) != rest_.end(); }

    // Refuses what no parameter took.
    void finish() const;

private:
    std::vector<Argument>::iterator find(std::string_view name);

    template <class Type>
    Type take(std::string_view name, const std::optional<Type>& fallback, const std::string& expected);

    std::vector<Argument> rest_;
    ClipRef last_;
};

}  // namespace frameserver
