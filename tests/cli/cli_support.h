// What the command-line tests share: quoting for the shell that runs the CLI.
#pragma once

#include <string>

namespace tavrik::testing {

// s in single quotes for /bin/sh, with each ' inside written as '\''.
inline std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return q + "'";
}

}  // namespace tavrik::testing
