/*
 * Finds the texts that C++ sources hand to log calls, without compiling them. Each source becomes
 * a flat token list, and brace matching over it yields scopes with their parameters. For each log
 * call the text argument is then traced backwards through concatenations, wrapper calls,
 * assignments, callers and struct initialisers, across all loaded files where needed. What cannot
 * be resolved becomes "%s", and a result is kept only if some literal went into it. Matching goes
 * by token text, not by types or overloads, so all files must be tokenised before the first call
 * is evaluated.
 */
#include "log_texts.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace veldar::test {
namespace {

struct Token {
    // String tokens carry no quotes, so only the kind tells the literal "{" from a real brace.
    enum Kind { Ident, String, Punct, Other } kind;
    std::string text;
    int line;
};

bool IsIdentChar(char c) {
    // Bytes from 0x80 up keep UTF-8 names in one piece. The cast matters because isalnum is
    // undefined for negative char values.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// Tokens of C++ without comments and preprocessor lines; a string token holds
// the literal's content.
std::vector<Token> Tokenize(const std::string& s) {
    std::vector<Token> out;
    int line = 1;
    // True until something other than white space is met on the line, since a # opens a directive
    // only there.
    bool lineStart = true;
    std::size_t i = 0;
    // Block comments and raw strings can span lines, so jumping over them must still count the
    // newlines.
    auto skipTo = [&](std::size_t end) {
        for (; i < end && i < s.size(); ++i)
            if (s[i] == '\n') ++line;
    };
    while (i < s.size()) {
        const char c = s[i];
        if (c == '\n') {
            ++line;
            ++i;
            lineStart = true;
            continue;
        }
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        if (lineStart && c == '#') {
            while (i < s.size() && s[i] != '\n') {
                // A backslash before the newline continues the directive, so a multi-line macro is
                // dropped whole while the line count stays right. The final newline is left for
                // the branch above, which sets lineStart again.
                if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == '\n') ++i, ++line;
                ++i;
            }
            continue;
        }
        lineStart = false;
        if (s.compare(i, 2, "//") == 0) {
            while (i < s.size() && s[i] != '\n') ++i;
            continue;
        }
        if (s.compare(i, 2, "/*") == 0) {
            const std::size_t end = s.find("*/", i + 2);
            // An unterminated comment swallows the rest of the input.
            skipTo(end == std::string::npos ? s.size() : end + 2);
            continue;
        }
        if (c == '"') {
            std::string text;
            const int at = line;
            for (++i; i < s.size() && s[i] != '"'; ++i) {
                if (s[i] == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) ++i;
                text += s[i];
            }
            ++i;
            out.push_back({Token::String, text, at});
            continue;
        }
        if (c == '\'') {
            for (++i; i < s.size() && s[i] != '\''; ++i)
                if (s[i] == '\\') ++i;
            ++i;
            // The character itself is dropped, so that '{' or ',' cannot disturb bracket matching
            // or argument splitting.
            out.push_back({Token::Other, "'", line});
            continue;
        }
        if (IsIdentChar(c)) {
            const std::size_t start = i;
            while (i < s.size() && IsIdentChar(s[i])) ++i;
            const std::string word = s.substr(start, i - start);
            // Covers R as well as prefixed forms such as LR and u8R, because the word only has to
            // end in R and touch the quote.
            if (i < s.size() && s[i] == '"' && !word.empty() && word.back() == 'R') {
                // raw string: R"delim( ... )delim"
                const std::size_t open = s.find('(', i);
                // For R"x(ab)x" the delimiter is x, the closing mark is )x" and the text is ab.
                const std::string close = ")" + s.substr(i + 1, open - i - 1) + "\"";
                const std::size_t end = s.find(close, open);
                // Taken before skipTo advances the count, so a raw string is placed at the line
                // where it starts.
                const int at = line;
                const std::string text = s.substr(open + 1, end - open - 1);
                skipTo(end + close.size());
                out.push_back({Token::String, text, at});
            } else if (i < s.size() && s[i] == '"' && (word == "u8" || word == "u" || word == "U" || word == "L")) {
                continue;  // the string itself comes next
            } else {
                // Numbers become Other, which keeps them from being followed as variable names
                // later.
                const bool number = std::isdigit(static_cast<unsigned char>(word[0]));
                out.push_back({number ? Token::Other : Token::Ident, word, line});
            }
            continue;
        }
        // Kept whole so that == and != are not taken for an assignment, nor += for a
        // concatenation.
        if (s.compare(i, 2, "::") == 0 || s.compare(i, 2, "->") == 0 || s.compare(i, 2, "==") == 0 ||
            s.compare(i, 2, "!=") == 0 || s.compare(i, 2, "+=") == 0) {
            out.push_back({Token::Punct, s.substr(i, 2), line});
            i += 2;
            continue;
        }
        out.push_back({Token::Punct, std::string(1, c), line});
        ++i;
    }
    return out;
}

struct Range {
    // Indexes into a token list, not offsets in the source text.
    std::size_t begin, end;  // [begin, end)
};

// A block and what opens it: a function or lambda with its parameters, or
// anything else.
struct Scope {
    // Token indexes of the two braces; close equals the token count if the block is never closed.
    std::size_t open = 0, close = 0;
    bool callable = false;
    bool lambda = false;
    std::string name;  // empty for an unnamed lambda
    // Parallel lists with one entry per parameter position, blank where no name or type was found,
    // so an index also fits the arguments of a call.
    std::vector<std::string> params, paramTypes;
};

struct File {
    std::string name;
    std::vector<Token> t;
    // Holds indexes into t, in order of the opening brace; Enclosing depends on that order.
    std::vector<Scope> scopes;
};

// An index past the end is simply false, so callers may look ahead freely. Only the text is
// compared, not the kind.
bool Is(const std::vector<Token>& t, std::size_t i, const char* text) { return i < t.size() && t[i].text == text; }

bool IsOpener(const std::string& s) { return s == "(" || s == "[" || s == "{"; }
bool IsCloser(const std::string& s) { return s == ")" || s == "]" || s == "}"; }

// One counter serves all three bracket types, which relies on balanced source. Returns t.size() if
// nothing closes the opener.
std::size_t MatchForward(const std::vector<Token>& t, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < t.size(); ++i) {
        if (t[i].kind != Token::Punct) continue;
        if (IsOpener(t[i].text)) ++depth;
        if (IsCloser(t[i].text) && --depth == 0) return i;
    }
    return t.size();
}

std::size_t MatchBackward(const std::vector<Token>& t, std::size_t close) {
    int depth = 0;
    // Tests before decrementing, so the unsigned index can reach 0 without wrapping; the first
    // token examined is `close` itself.
    for (std::size_t i = close + 1; i-- > 0;) {
        if (t[i].kind != Token::Punct) continue;
        if (IsCloser(t[i].text)) ++depth;
        if (IsOpener(t[i].text) && --depth == 0) return i;
    }
    return 0;
}

// The parts of [begin, end) between top-level occurrences of `sep`.
std::vector<Range> Split(const std::vector<Token>& t, Range r, const char* sep) {
    std::vector<Range> parts;
    int depth = 0;
    std::size_t start = r.begin;
    for (std::size_t i = r.begin; i < r.end; ++i) {
        if (t[i].kind == Token::Punct && IsOpener(t[i].text)) ++depth;
        if (t[i].kind == Token::Punct && IsCloser(t[i].text)) --depth;
        if (depth == 0 && t[i].kind == Token::Punct && t[i].text == sep) {
            parts.push_back({start, i});
            start = i + 1;
        }
    }
    // An empty range without separators yields no parts, so f() has zero arguments, while a
    // trailing separator adds an empty last part.
    if (start < r.end || !parts.empty()) parts.push_back({start, r.end});
    return parts;
}

// Works from any opening bracket, so it also serves parameter lists and brace initialisers.
std::vector<Range> Arguments(const std::vector<Token>& t, std::size_t open) {
    return Split(t, {open + 1, MatchForward(t, open)}, ",");
}

bool IsKeyword(const std::string& s) {
    // Words that can stand before a parenthesis like a function name: `if (x) {` must not become a
    // function called if.
    static const std::set<std::string> k = {"if", "for", "while", "switch", "catch", "return", "sizeof", "decltype"};
    return k.count(s) > 0;
}

void ReadParams(const std::vector<Token>& t, std::size_t open, Scope& scope) {
    for (const Range& part : Arguments(t, open)) {
        // Cuts the parameter at its first =, so words in a default value are not taken for its
        // name.
        std::size_t end = part.end;
        for (std::size_t i = part.begin; i < part.end; ++i)
            if (Is(t, i, "=")) end = std::min(end, i);
        std::vector<std::string> words;
        for (std::size_t i = part.begin; i < end; ++i)
            if (t[i].kind == Token::Ident && t[i].text != "const" && t[i].text != "std") words.push_back(t[i].text);
        // The last word is the name and the one before it the type: `const std::string& text =
        // "x"` gives text and string. Something is pushed even for a blank part, to keep positions
        // aligned.
        scope.params.push_back(words.empty() ? "" : words.back());
        scope.paramTypes.push_back(words.size() > 1 ? words[words.size() - 2] : "");
    }
}

std::vector<Scope> FindScopes(const std::vector<Token>& t) {
    static const std::set<std::string> qualifiers = {"const", "override", "noexcept", "mutable", "final"};
    std::vector<Scope> scopes;
    for (std::size_t b = 0; b < t.size(); ++b) {
        if (!Is(t, b, "{") || t[b].kind != Token::Punct) continue;
        Scope scope;
        scope.open = b;
        scope.close = MatchForward(t, b);
        // Looks backwards from the brace, stepping over trailing qualifiers, so that `f() const {`
        // still ends at the closing parenthesis.
        std::size_t j = b;
        while (j > 0 && t[j - 1].kind == Token::Ident && qualifiers.count(t[j - 1].text)) --j;
        // A lambda without a parameter list, as in `auto f = [&] {`, where the name is two tokens
        // before the opening bracket.
        if (j > 0 && Is(t, j - 1, "]")) {
            scope.callable = scope.lambda = true;
            const std::size_t q = MatchBackward(t, j - 1);
            if (q >= 2 && Is(t, q - 1, "=") && t[q - 2].kind == Token::Ident) scope.name = t[q - 2].text;
        } else if (j > 0 && Is(t, j - 1, ")")) {
            const std::size_t p = MatchBackward(t, j - 1);
            // A parenthesis right after ] belongs to a lambda's parameters; after a plain name it
            // belongs to a function.
            if (p > 0 && Is(t, p - 1, "]")) {
                scope.callable = scope.lambda = true;
                const std::size_t q = MatchBackward(t, p - 1);
                if (q >= 2 && Is(t, q - 1, "=") && t[q - 2].kind == Token::Ident) scope.name = t[q - 2].text;
                ReadParams(t, p, scope);
            } else if (p > 0 && t[p - 1].kind == Token::Ident && !IsKeyword(t[p - 1].text)) {
                scope.callable = true;
                scope.name = t[p - 1].text;
                ReadParams(t, p, scope);
            }
        }
        // Plain blocks and brace initialisers are stored too, but with callable false and no
        // parameters.
        scopes.push_back(std::move(scope));
    }
    return scopes;
}

// Alternatives for what an expression can be; `literal` when a fixed text is in it.
struct Alt {
    std::string text;
    bool literal;
};
using Alts = std::vector<Alt>;
// Stands in for an unresolved operand, so the surrounding text survives: "Port " + n becomes "Port
// %s".
const Alts kUnknown = {{"%s", false}};
// Counts names followed through assignments, callers or fields, and so ends the recursion when a
// name leads back to itself.
constexpr int kMaxDepth = 5;
// Each operand multiplies the alternatives: three operands with five each would give 125, of which
// the first 64 are kept.
constexpr std::size_t kMaxAlts = 64;

class Extractor {
  public:
    explicit Extractor(const std::vector<SourceFile>& sources) {
        for (const SourceFile& s : sources) {
            File f{s.name, Tokenize(s.text), {}};
            // Needs the finished token list, as scopes are positions in it.
            f.scopes = FindScopes(f.t);
            files_.push_back(std::move(f));
        }
    }

    std::set<LogText> Run() {
        std::set<LogText> found;
        for (const File& f : files_) {
            const auto& t = f.t;
            for (std::size_t k = 0; k + 1 < t.size(); ++k) {
                if (t[k].kind != Token::Ident || !Is(t, k + 1, "(")) continue;
                const std::string& w = t[k].text;
                // The member forms take the text first; the free functions take it as second
                // argument and change this below.
                std::size_t textArg = 0;
                LogKind kind;
                if (w == "LogError" || w == "LogInfo" || w == "LogToFile") {
                    // a declaration has a type before the name
                    if (k > 0 && t[k - 1].kind == Token::Ident && t[k - 1].text != "return") continue;
                    textArg = 1;
                    kind = w == "LogError" ? LogKind::Error : w == "LogInfo" ? LogKind::Info : LogKind::ToFile;
                } else if ((w == "Error" || w == "Info" || w == "ToFile") && k > 0 &&
                           (Is(t, k - 1, ".") || Is(t, k - 1, "->"))) {
                    kind = w == "Error" ? LogKind::Error : w == "Info" ? LogKind::Info : LogKind::ToFile;
                } else {
                    continue;
                }
                // Without this, a LogInfo that forwards to ToFile would have its callers' texts
                // reported again under the wrong kind, at the forwarding line.
                if (InsideLogOperation(f, k)) continue;
                const std::vector<Range> args = Arguments(t, k + 1);
                if (args.size() <= textArg) continue;
                // The position recorded is that of the log call, even if the literal was found in
                // another function or file.
                for (const Alt& a : Evaluate(f, args[textArg], 0))
                    if (a.literal) found.insert({a.text, kind, f.name + ":" + std::to_string(t[k].line)});
            }
        }
        return found;
    }

  private:
    // The log operations themselves hand their text on.
    static bool InsideLogOperation(const File& f, std::size_t k) {
        static const std::set<std::string> names = {"LogError", "LogInfo", "LogToFile", "Error", "Info", "ToFile"};
        for (const Scope& s : f.scopes)
            if (s.callable && s.open < k && k < s.close && names.count(s.name)) return true;
        return false;
    }

    Alts Evaluate(const File& f, Range r, int depth) const {
        // One empty alternative is the neutral start of a concatenation; starting with no
        // alternatives would leave every product empty.
        Alts result = {{"", false}};
        for (const Range& part : Split(f.t, r, "+")) {
            const Alts operand = Operand(f, part, depth);
            // Pairs each text so far with each alternative of the operand: "Link " followed by
            // "up" or an unknown gives "Link up" and "Link %s". One literal part is enough to mark
            // the whole as literal.
            Alts next;
            for (const Alt& a : result)
                for (const Alt& b : operand)
                    if (next.size() < kMaxAlts) next.push_back({a.text + b.text, a.literal || b.literal});
            result = std::move(next);
        }
        return result;
    }

    Alts Operand(const File& f, Range r, int depth) const {
        const auto& t = f.t;
        if (r.begin >= r.end) return kUnknown;
        bool allStrings = true;
        std::string joined;
        // Adjacent literals form one string in C++, so "ab" "cd" is joined to abcd.
        for (std::size_t i = r.begin; i < r.end; ++i) {
            allStrings = allStrings && t[i].kind == Token::String;
            joined += t[i].text;
        }
        if (allStrings) return {{joined, true}};
        std::size_t i = r.begin;
        // namespace qualifiers of a call: veldar::os::Utf8ToCp936(...), std::string(...)
        while (i + 2 < r.end && t[i].kind == Token::Ident && Is(t, i + 1, "::") && t[i].text != "std") i += 2;
        if (Is(t, i, "std") && Is(t, i + 1, "::")) i += 2;
        // The call must span the whole operand. In Format(x).c_str() more tokens follow the
        // parenthesis, so it ends up unknown.
        if (t[i].kind == Token::Ident && Is(t, i + 1, "(") && MatchForward(t, i + 1) + 1 == r.end) {
            // Calls whose first argument stands for their result. Format("n=%d", n) therefore
            // yields n=%d, with its own placeholders intact.
            static const std::set<std::string> wrappers = {"GBK", "Utf8ToCp936", "string", "Format"};
            if (wrappers.count(t[i].text)) {
                const std::vector<Range> args = Arguments(t, i + 1);
                if (!args.empty()) return Evaluate(f, args[0], depth);
            }
            return kUnknown;
        }
        if (Is(t, r.begin, "(") && MatchForward(t, r.begin) + 1 == r.end) return Evaluate(f, {r.begin + 1, r.end - 1}, depth);
        // Checked only here, so literals, wrappers and parentheses still resolve at the limit;
        // just the following of names stops.
        if (depth >= kMaxDepth) return kUnknown;
        // a name, or a field of a name: text, texts.connected, this->text_
        std::vector<std::string> chain;
        // Anything but names, dots and arrows, such as an index or a conditional, makes the
        // operand unknown. `this` is left out, so this->text_ counts as a single name.
        for (std::size_t j = r.begin; j < r.end; ++j) {
            if (t[j].kind == Token::Ident) {
                if (t[j].text != "this") chain.push_back(t[j].text);
            } else if (!Is(t, j, ".") && !Is(t, j, "->")) {
                return kUnknown;
            }
        }
        if (chain.size() == 1) return Name(f, r.begin, chain[0], depth);
        if (chain.size() == 2) return Field(f, r.begin, chain[0], chain[1], depth);
        return kUnknown;
    }

    // A parameter of an enclosing function or lambda (what its callers pass),
    // else a local or member assigned in the function, else in the file.
    Alts Name(const File& f, std::size_t at, const std::string& name, int depth) const {
        // The innermost function or lambda around the use. The loop goes on outwards, because a
        // lambda may use a parameter of the function that holds it.
        const Scope* function = nullptr;
        for (const Scope* s : Enclosing(f, at)) {
            if (!s->callable) continue;
            if (!function) function = s;
            const auto p = std::find(s->params.begin(), s->params.end(), name);
            if (p == s->params.end()) continue;
            // Calls are matched by name, so those of an unnamed lambda cannot be found.
            if (s->name.empty()) return kUnknown;
            return Callers(f, *s, static_cast<std::size_t>(p - s->params.begin()), depth);
        }
        Alts found;
        if (function) {
            found = Assignments(f, {function->open, function->close}, name, depth);
            const Alts filled = FilledByCallees(f, *function, name, depth);
            found.insert(found.end(), filled.begin(), filled.end());
        }
        // The wider search reaches members set in other functions and locals captured from outside
        // a lambda. It runs only if the function itself gave nothing.
        if (found.empty()) found = Assignments(f, {0, f.t.size()}, name, depth);
        return found.empty() ? kUnknown : found;
    }

    // What the functions that `caller` hands the local `name` to assign to it
    // through their parameter.
    Alts FilledByCallees(const File& f, const Scope& caller, const std::string& name, int depth) const {
        Alts found;
        const auto& t = f.t;
        for (std::size_t k = caller.open; k + 1 < caller.close; ++k) {
            if (t[k].kind != Token::Ident || !Is(t, k + 1, "(")) continue;
            const std::vector<Range> args = Arguments(t, k + 1);
            for (std::size_t i = 0; i < args.size(); ++i) {
                // The argument must be the bare name: Fill(text) counts, Fill(text + "x") does
                // not.
                if (args[i].end != args[i].begin + 1 || t[args[i].begin].text != name) continue;
                for (const File& g : files_)
                    for (const Scope& callee : g.scopes)
                        if (callee.callable && callee.name == t[k].text && callee.params.size() > i) {
                            // Depth is passed on unchanged, as Assignments raises it itself.
                            // Functions sharing the name all contribute if they have a parameter
                            // at this position.
                            const Alts a = Assignments(g, {callee.open, callee.close}, callee.params[i], depth);
                            found.insert(found.end(), a.begin(), a.end());
                        }
            }
        }
        return found;
    }

    Alts Callers(const File& f, const Scope& callee, std::size_t index, int depth) const {
        Alts found;
        for (const File& g : files_) {
            // A lambda's name is local, so the same name in another file means something else.
            // Comparing addresses works because f is an element of files_.
            if (callee.lambda && &g != &f) continue;
            for (std::size_t k = 0; k + 1 < g.t.size(); ++k) {
                // A declaration like `void Show(const std::string& text)` matches as well, but its
                // parameter evaluates to unknown and the literal test below drops it.
                if (g.t[k].kind != Token::Ident || g.t[k].text != callee.name || !Is(g.t, k + 1, "(")) continue;
                const std::vector<Range> args = Arguments(g.t, k + 1);
                // The call leaves this parameter to its default value.
                if (args.size() <= index) continue;
                for (const Alt& a : Evaluate(g, args[index], depth + 1))
                    if (a.literal) found.push_back(a);
            }
        }
        return found.empty() ? kUnknown : found;
    }

    // Returns an empty list, not kUnknown, when no literal is found, so that Name can tell it has
    // to search further.
    Alts Assignments(const File& f, Range r, const std::string& name, int depth) const {
        const auto& t = f.t;
        Alts found;
        for (std::size_t k = r.begin; k + 1 < r.end; ++k) {
            // Fits both `text = ...` and `std::string text = ...`, as only the token after the
            // name is tested.
            if (t[k].kind != Token::Ident || t[k].text != name || !Is(t, k + 1, "=")) continue;
            if (k > 0 && (Is(t, k - 1, ".") || Is(t, k - 1, "->"))) continue;
            std::size_t end = k + 2;
            int level = 0;
            for (; end < t.size(); ++end) {
                if (t[end].kind == Token::Punct && IsOpener(t[end].text)) ++level;
                // A closer below the starting level ends the expression, as in `if (a = f(b, c))`,
                // where the comma inside f is nested and does not end it.
                if (t[end].kind == Token::Punct && IsCloser(t[end].text) && --level < 0) break;
                if (level == 0 && (Is(t, end, ";") || Is(t, end, ","))) break;
            }
            // another name (a statement's constant) is not followed
            if (end == k + 3 && t[k + 2].kind == Token::Ident) continue;
            // The raised depth is what stops `text = text + "x"` from being followed forever.
            for (const Alt& a : Evaluate(f, {k + 2, end}, depth + 1))
                if (a.literal) found.push_back(a);
        }
        return found;
    }

    // `object.field` where the object is a parameter of a struct type: the
    // field's place in the struct's brace initialisers.
    Alts Field(const File& f, std::size_t at, const std::string& object, const std::string& field, int depth) const {
        for (const Scope* s : Enclosing(f, at)) {
            const auto p = std::find(s->params.begin(), s->params.end(), object);
            if (p == s->params.end()) continue;
            const std::string& type = s->paramTypes[static_cast<std::size_t>(p - s->params.begin())];
            // With `struct T { std::string a, b; };`, field b has index 1, so T{"x", "y"}
            // contributes y.
            const int index = FieldIndex(type, field);
            if (index < 0) return kUnknown;
            Alts found;
            for (const File& g : files_) {
                for (std::size_t k = 0; k + 1 < g.t.size(); ++k) {
                    if (g.t[k].text != type || !Is(g.t, k + 1, "{")) continue;
                    // Skips the definition of the type, which also has its name followed by a
                    // brace.
                    if (k > 0 && (Is(g.t, k - 1, "struct") || Is(g.t, k - 1, "class"))) continue;
                    const std::vector<Range> items = Arguments(g.t, k + 1);
                    // A shorter initialiser does not set this field.
                    if (items.size() <= static_cast<std::size_t>(index)) continue;
                    for (const Alt& a : Evaluate(g, items[static_cast<std::size_t>(index)], depth + 1))
                        if (a.literal) found.push_back(a);
                }
            }
            return found.empty() ? kUnknown : found;
        }
        return kUnknown;
    }

    // The place of a data member in `struct type { ... };`, or -1.
    int FieldIndex(const std::string& type, const std::string& field) const {
        for (const File& g : files_) {
            const auto& t = g.t;
            for (std::size_t k = 1; k + 1 < t.size(); ++k) {
                if (t[k].text != type || !Is(t, k + 1, "{") || !(Is(t, k - 1, "struct") || Is(t, k - 1, "class")))
                    continue;
                const std::size_t close = MatchForward(t, k + 1);
                int index = 0;
                for (const Range& decl : Split(t, {k + 2, close}, ";")) {
                    bool function = false;
                    for (std::size_t i = decl.begin; i < decl.end; ++i) function = function || Is(t, i, "(");
                    // Declarations with a parenthesis are taken for functions and take up no
                    // index.
                    if (function) continue;
                    // `int a, b;` declares two members and must advance the index twice. The empty
                    // part after the last semicolon splits into nothing and adds none.
                    for (const Range& name : Split(t, decl, ",")) {
                        std::size_t end = name.end;
                        for (std::size_t i = name.begin; i < name.end; ++i)
                            if (Is(t, i, "=") || Is(t, i, "{")) end = std::min(end, i);
                        // The member's name is the last token before its initialiser, or before
                        // the end if it has none.
                        if (end > name.begin && t[end - 1].text == field) return index;
                        ++index;
                    }
                }
            }
        }
        return -1;
    }

    // The scopes around token `at`, innermost first.
    static std::vector<const Scope*> Enclosing(const File& f, std::size_t at) {
        std::vector<const Scope*> around;
        for (const Scope& s : f.scopes)
            if (s.open < at && at < s.close) around.push_back(&s);
        // Nested scopes are stored outer first, so reversing puts the innermost in front.
        std::reverse(around.begin(), around.end());
        return around;
    }

    // Filled by the constructor and not changed afterwards; scope pointers and the address
    // comparison in Callers depend on that.
    std::vector<File> files_;
};

}  // namespace

std::set<LogText> ExtractLogTexts(const std::vector<SourceFile>& files) { return Extractor(files).Run(); }

std::vector<SourceFile> ReadSources(const std::string& root) {
    namespace fs = std::filesystem;
    std::vector<SourceFile> files;
    // Throws a filesystem_error if root cannot be opened.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
        // Binary mode keeps the bytes as stored, without newline translation.
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // The generic form uses forward slashes, so recorded positions read the same on every
        // platform.
        files.push_back({fs::relative(entry.path(), root).generic_string(), text.str()});
    }
    // Directory iteration has no specified order; sorting keeps the order of files, and so of
    // alternatives cut off at kMaxAlts, repeatable.
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.name < b.name; });
    return files;
}

}  // namespace veldar::test
