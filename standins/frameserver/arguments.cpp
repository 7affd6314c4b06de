/*
 * Hands out the arguments of a call and removes them from `rest_` as they are taken. A function
 * asks for its clips first, since they are read from the front, then for its parameters in order,
 * because one without a label goes to whoever asks next. finish() comes last and refuses the
 * remainder.
 */
#include "standins/frameserver/arguments.h"

#include <algorithm>

#include "platform/text.h"
#include "standins/frameserver/script.h"

namespace frameserver {

std::vector<ClipRef> Arguments::clips() {
    std::vector<ClipRef> clips;
    // Stops at the first argument that has a label or is no clip; `last_` steps in only if that
    // leaves none.
    for (; !rest_.empty() && rest_[0].label.empty() && rest_[0].value.clip(); rest_.erase(rest_.begin())) {
        clips.push_back(std::static_pointer_cast<Clip>(rest_[0].value.clip()));
    }
    if (clips.empty() && last_) clips.push_back(last_);
    require(!clips.empty(), "there is no clip to work on");
    return clips;
}

ClipRef Arguments::clip() {
    const std::vector<ClipRef> all = clips();
    require(all.size() == 1, "it takes one clip only");
    return all[0];
}

std::vector<Argument>::iterator Arguments::find(std::string_view name) {
    return std::ranges::find_if(rest_,
                                [&](const Argument& each) { return platform::equal_in_any_case(each.label, name); });
}

template <class Type>
Type Arguments::take(std::string_view name, const std::optional<Type>& fallback, const std::string& expected) {
    // An empty name finds the first argument without a label. For f(3, b=2), "a" gets the 3 and
    // "b" the 2, whichever is asked for first.
    const auto found = find(has(name) ? name : "");
    if (found == rest_.end()) {
        require(fallback.has_value(), std::string(name) + " is missing");
        return *fallback;
    }
    // Moved out first, because erasing makes `found` invalid.
    const auto content = std::move(found->value.content);
    rest_.erase(found);
    // A whole number will do where a fraction is allowed, so 25 is taken as 25.0; the reverse is
    // refused.
    if constexpr (std::is_same_v<Type, double>) {
        if (std::holds_alternative<int>(content)) return std::get<int>(content);
    }
    require(std::holds_alternative<Type>(content), std::string(name) + " must be " + expected);
    return std::get<Type>(content);
}

int Arguments::integer(std::string_view name, int low, int high, std::optional<int> fallback) {
    const std::string expected = "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    const int value = take(name, fallback, expected);
    // A fallback goes through this check as well, so it must lie within the range.
    require(value >= low && value <= high, std::string(name) + " must be " + expected);
    return value;
}

double Arguments::number(std::string_view name, std::optional<double> fallback) {
    return take(name, fallback, "a number");
}

bool Arguments::flag(std::string_view name, bool fallback) { return take<bool>(name, fallback, "true or false"); }

std::string Arguments::text(std::string_view name) { return take<std::string>(name, std::nullopt, "a text in quotes"); }

void Arguments::finish() const {
    if (rest_.empty()) return;
    const std::string& label = rest_[0].label;
    throw std::runtime_error(label.empty() ? "there are too many arguments"
                                           : "it has no use for the argument " + in_quotes(label));
}

}  // namespace frameserver
