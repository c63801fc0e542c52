#pragma once

#include <string>

// The value of the password option. Besides the password itself it may name where the password is kept, so that
// it need not stand in the process's argument list, which other users of the machine can read:
//   "env:NAME"   the environment variable NAME;
//   "file:PATH"  the first line of PATH, a regular file of the running user's own that nobody else may read or
//                write (mode 0600); any other file is refused.
namespace PasswordOption {

enum class Source { Literal, Environment, File };

struct Value {
    Source source = Source::Literal;
    // Whether a password was found; a refused file or an unset variable gives none.
    bool found = false;
    std::string password;
    // Why none was found, for the user; never the password.
    std::string problem;
};

Value Resolve(const std::string& option);

// Overwrites the text's bytes where they are, then empties it.
void Wipe(std::string& text);
// The same for a C string of the process's argument memory.
void Wipe(char* text);

}  // namespace PasswordOption
