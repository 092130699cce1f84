/*
 * Splits the text of a CMake list file into commands with a small hand-written scanner.
 * ReadCMakeCommands looks for an identifier followed by an opening parenthesis and passes its
 * Cursor to ReadArguments, which consumes everything up to the matching closing parenthesis. Both
 * functions advance the same Cursor, so line numbers count every newline taken, including those in
 * comments and quoted text. Characters outside a command are skipped one at a time.
 */
#include "tests/layering/cmake_script.h"

#include <algorithm>
#include <cctype>

namespace kv::layering {
namespace {

// Holds a reference to the text, which must outlive the Cursor. take() does not check atEnd, so
// callers check first.
class Cursor {
public:
    explicit Cursor(const std::string& text) : text_(text) {}
    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    int line() const { return line_; }
    char take() {
        const char c = text_[pos_++];
        if (c == '\n') ++line_;
        return c;
    }
    void skipComment() {
        while (!atEnd() && peek() != '\n') take();
    }

private:
    const std::string& text_;
    std::size_t pos_ = 0;
    int line_ = 1;
};

bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Reads the arguments up to the command's closing parenthesis. Parentheses inside (as in
// if((A) AND B)) are kept in the text of the argument they belong to.
std::vector<CMakeArgument> ReadArguments(Cursor& in) {
    std::vector<CMakeArgument> arguments;
    // Starts at 1 because the command's own opening parenthesis has already been taken.
    int depth = 1;
    CMakeArgument current;
    bool inArgument = false;
    auto finish = [&] {
        if (inArgument) arguments.push_back(current);
        current = {};
        inArgument = false;
    };
    while (!in.atEnd()) {
        const char c = in.peek();
        // A '#' inside an argument is part of its text. Only a '#' between arguments starts a
        // comment.
        if (c == '#' && !inArgument) {
            in.skipComment();
        } else if (c == '"') {
            in.take();
            // The line is recorded at the argument's first character, so an argument spanning
            // lines reports where it starts.
            if (!inArgument) current.line = in.line();
            inArgument = true;
            while (!in.atEnd() && in.peek() != '"') {
                // The backslash is kept together with the character after it, so \" does not end
                // the quoted text. The text keeps both characters.
                if (in.peek() == '\\') current.text += in.take();
                if (!in.atEnd()) current.text += in.take();
            }
            // Quoted and unquoted text next to each other join into one argument: a"b"c gives abc,
            // because only whitespace or a parenthesis calls finish.
            if (!in.atEnd()) in.take();
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            in.take();
            finish();
        } else if (c == '(') {
            ++depth;
            if (!inArgument) current.line = in.line();
            inArgument = true;
            current.text += in.take();
        } else if (c == ')') {
            in.take();
            if (--depth == 0) {
                finish();
                return arguments;
            }
            // Traced on if((A) AND B): the inner '(' raises the depth to 2 and this ')' brings it
            // back to 1, giving the arguments "(A)", "AND" and "B".
            current.text += ')';
        } else {
            if (!inArgument) current.line = in.line();
            inArgument = true;
            current.text += in.take();
        }
    }
    // A command left open at the end of the text still returns the arguments read so far.
    finish();
    return arguments;
}

}  // namespace

std::vector<CMakeCommand> ReadCMakeCommands(const std::string& text) {
    std::vector<CMakeCommand> commands;
    Cursor in(text);
    while (!in.atEnd()) {
        const char c = in.peek();
        if (c == '#') {
            in.skipComment();
            continue;
        }
        if (!IsIdentifierChar(c)) {
            in.take();
            continue;
        }
        CMakeCommand command;
        command.line = in.line();
        while (!in.atEnd() && IsIdentifierChar(in.peek()))
            command.name += static_cast<char>(std::tolower(static_cast<unsigned char>(in.take())));
        while (!in.atEnd() && (in.peek() == ' ' || in.peek() == '\t')) in.take();
        // The word has already been consumed, so scanning resumes after it. At the end of the text
        // peek() returns '\0', which is not '('.
        if (in.peek() != '(') continue;  // not a command (stray text)
        in.take();
        command.arguments = ReadArguments(in);
        commands.push_back(std::move(command));
    }
    return commands;
}

}  // namespace kv::layering
