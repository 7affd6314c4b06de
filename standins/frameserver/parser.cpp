/*
 * Turns the lines of a script into a list of statements by recursive descent. The tokens are read
 * once from front to back through `next_`, with one token of lookahead to tell `name =` from a
 * plain name. `statements` takes one line at a time, `expression` handles chains of dots, and
 * `operand` and `call` handle what stands between them. The first token that doesn't fit ends the
 * parse with an error that names its line.
 */
#include "standins/frameserver/parser.h"

#include <utility>

#include "platform/text.h"
#include "standins/frameserver/tokens.h"

namespace frameserver {
namespace {

// Expressions are read, run and released recursively; this bounds their depth.
constexpr int max_operands_of_a_statement = 200;

class Parser {
public:
    Parser(std::vector<Token> tokens, const std::filesystem::path& file) : tokens_(std::move(tokens)), file_(file) {}

    std::vector<Statement> statements() {
        std::vector<Statement> statements;
        for (; next_ < tokens_.size(); ++next_) {
            if (token().kind == Token::Kind::line_end) continue;
            operands_ = 0;
            // The braces guarantee that `label` runs before `expression`; the other way round, the
            // name would be read as the expression.
            statements.push_back({platform::lower_case(label()), expression()});
            if (token().kind != Token::Kind::line_end) refuse_token();
        }
        return statements;
    }

private:
    // The last token is a line end, which only `statements` steps over.
    const Token& token() const { return tokens_[next_]; }

    [[noreturn]] void refuse_token() const {
        const bool at_end = token().kind == Token::Kind::line_end;
        throw script_error("syntax error: " + (at_end ? "the line ends too early" : "unexpected " + token().text),
                           file_, token().line);
    }

    bool accept(char sign) {
        if (!token().is(sign)) return false;
        ++next_;
        return true;
    }

    void expect(char sign) {
        if (!accept(sign)) refuse_token();
    }

    void count_operand() {
        // Each operand, opening parenthesis and dot counts, so `((a))` comes to 3. The sum is an
        // upper bound for the depth of the tree.
        if (++operands_ > max_operands_of_a_statement) {
            throw script_error("the line is too involved", file_, token().line);
        }
    }

    // The name before an equals sign, when there is one.
    std::string label() {
        // Looking one token ahead stays in range, because a name is never the last token.
        if (token().kind != Token::Kind::name || !tokens_[next_ + 1].is('=')) return {};
        next_ += 2;
        return tokens_[next_ - 2].text;
    }

    Expression expression() {
        Expression result = operand();
        // Chains nest to the left: `a.f(b).g` becomes g(f(a, b)), with what has been read so far
        // put in as the first argument of the next call.
        while (accept('.')) {
            // The loop itself doesn't recurse, but each dot makes the tree one level deeper for
            // those who walk it later.
            count_operand();
            Expression outer = call();
            // `call` reports a name without parentheses as a bare name. After a dot it is still a
            // call, and must not be looked up as a variable.
            outer.kind = Expression::Kind::call;
            outer.arguments.insert(outer.arguments.begin(), std::move(result));
            result = std::move(outer);
        }
        return result;
    }

    Expression operand() {
        count_operand();
        if (token().kind == Token::Kind::literal) {
            const Token& literal = tokens_[next_++];
            return {.kind = Expression::Kind::literal, .line = literal.line, .value = literal.value};
        }
        if (!accept('(')) return call();
        Expression inner = expression();
        expect(')');
        return inner;
    }

    Expression call() {
        if (token().kind != Token::Kind::name) refuse_token();
        Expression call{.kind = Expression::Kind::name, .line = token().line, .name = token().text};
        ++next_;
        if (!accept('(')) return call;
        call.kind = Expression::Kind::call;
        // An empty list is settled here, since the loop below demands an expression each time;
        // that also refuses `f(a,)`.
        if (accept(')')) return call;
        do {
            // The label is read first but can only be attached once the expression exists.
            std::string name = label();
            call.arguments.push_back(expression());
            call.arguments.back().label = std::move(name);
        } while (accept(','));
        expect(')');
        return call;
    }

    std::vector<Token> tokens_;
    // Only a reference, so the path must outlive the parser.
    const std::filesystem::path& file_;
    size_t next_ = 0;
    int operands_ = 0;
};

}  // namespace

std::vector<Statement> parse(const std::vector<std::string>& lines, const std::filesystem::path& file) {
    return Parser(tokenize(lines, file), file).statements();
}

}  // namespace frameserver
