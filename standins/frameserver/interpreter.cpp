/*
 * Runs a parsed script statement by statement and yields its final value, as a rule a clip. Each
 * expression is evaluated recursively: literals give their value, bare names a variable or a call,
 * and calls evaluate their arguments before the function from the table runs. Variables, loaded
 * plug-ins and the count of calls last for one run. An unassigned clip becomes `last`, which later
 * calls receive as their implicit clip.
 */
#include "standins/frameserver/interpreter.h"

#include <map>
#include <utility>

#include "platform/text.h"
#include "standins/frameserver/functions.h"

using platform::AVSValue;

namespace frameserver {
namespace {

// A frame is fetched through all filters recursively; this bounds the depth.
constexpr int max_calls = 200;

class Interpreter {
public:
    explicit Interpreter(Context context) : context_(std::move(context)) {}

    AVSValue run() {
        AVSValue result;
        for (const auto& [variable, expression] : context_.script.statements) {
            result = evaluate(expression);
            if (!variable.empty()) {
                // The exchange empties `result`, so a script that ends in an assignment returns
                // `last` and not the value assigned. Names arrive in lower case from the parser,
                // as `find_variable` expects.
                variables_[variable] = std::exchange(result, {});
            } else if (result.clip()) {
                variables_["last"] = result;
            }
        }
        return std::holds_alternative<std::monostate>(result.content) ? last() : result;
    }

private:
    const AVSValue* find_variable(const std::string& name) const {
        const auto found = variables_.find(platform::lower_case(name));
        return found == variables_.end() ? nullptr : &found->second;
    }

    AVSValue last() const {
        const AVSValue* value = find_variable("last");
        return value ? *value : AVSValue();
    }

    AVSValue evaluate(const Expression& expression) {
        if (expression.kind == Expression::Kind::literal) return expression.value;
        const bool is_bare = expression.kind == Expression::Kind::name;
        // A variable hides a function only where the name is bare: after `crop = 5`, `Crop(...)`
        // still calls the function.
        if (const AVSValue* value = find_variable(expression.name); value && is_bare) return *value;
        if (const Function* function = find_function(expression.name)) return call(*function, expression);
        // Zorbel's help writes (preset=movieHQ) without the quotes.
        if (is_bare && platform::equal_in_any_case(expression.label, "preset")) return {expression.name};
        const std::string missing = is_bare ? "variable or function" : "function";
        throw script_error("there is no " + missing + " named " + in_quotes(expression.name), context_.script.file,
                           expression.line);
    }

    AVSValue call(const Function& function, const Expression& expression) {
        std::vector<Argument> values;
        // This stays outside the `try`: an error in a nested call already names its own function
        // and line, and would otherwise be wrapped again at every level.
        for (const Expression& argument : expression.arguments) values.push_back({argument.label, evaluate(argument)});
        // The cast relies on clips entering the variables only through `call`, which makes them
        // from a `ClipRef`. Without a `last` the pointer is null.
        Arguments arguments(std::move(values), std::static_pointer_cast<Clip>(last().clip()));
        try {
            // The count covers the whole script, not just nested calls: the 200th call still runs
            // and the 201st fails.
            require(++calls_ <= max_calls, "the script has too many calls");
            require(function.plugin.empty() || context_.loaded_plugins.contains(function.plugin),
                    "it needs LoadPlugin(" + in_quotes(function.plugin) + ") first");
            const ClipRef clip = function.call(arguments, context_);
            // Has to follow the call, since the function takes its arguments while it runs.
            arguments.finish();
            return clip ? AVSValue{clip} : AVSValue();
        } catch (const std::exception& error) {
            throw script_error(std::string(function.name) + ": " + error.what(), context_.script.file, expression.line);
        }
    }

    // Held by value, but the script inside is a reference and must outlive the interpreter.
    Context context_;
    std::map<std::string, AVSValue> variables_;
    int calls_ = 0;
};

}  // namespace

AVSValue run_script(const Script& script, const std::shared_ptr<CacheBudget>& budget) {
    return Interpreter({script, budget}).run();
}

}  // namespace frameserver
