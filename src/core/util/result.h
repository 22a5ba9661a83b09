// SPDX-License-Identifier: GPL-3.0-or-later
// One result type for the core's fallible operations. A failure carries what the person
// in front of the program needs: a code a caller can branch on, the key of its message in
// the language files, the message's built-in English for files that lack the key, and the
// details that fill the message's %1 ... %9 (a path, the system's reason, a port).
//
// The texts stay keys until they reach a front end: the window looks them up in the
// current language, the command line prints them the same way.
#pragma once

#include <cassert>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tavrik {

enum class ErrorCode {
    NotFound,        // no such file, section, device or port
    Permission,      // the system refused access
    NotRegularFile,  // a device, FIFO, socket or folder where a file was wanted
    TooLarge,        // more bytes than the kind of file can have
    BadContent,      // a file or an answer that is not what it must be
    InUse,           // held by another program
    Io,              // any other failure of the system call, reason in the details
    Invalid,         // an argument outside what the operation accepts
    Cancelled,
    Timeout,
};

struct Error {
    ErrorCode code = ErrorCode::Io;
    std::string key;                   // message key, e.g. "IDS_ERR_FILE_OPEN"
    std::string english;               // the built-in English message, with %1 ... %9
    std::vector<std::string> details;  // what fills %1 ... %9

    Error() = default;
    Error(ErrorCode c, std::string k, std::string en, std::vector<std::string> d = {})
        : code(c), key(std::move(k)), english(std::move(en)), details(std::move(d)) {}
};

// Success, or an Error.
class [[nodiscard]] Status {
  public:
    Status() = default;
    Status(Error error) : m_error(std::move(error)) {}  // NOLINT: a failure converts
    static Status Ok() { return {}; }

    bool ok() const { return !m_error.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const {
        assert(m_error.has_value());
        return *m_error;
    }

  private:
    std::optional<Error> m_error;
};

// A value, or an Error.
template <typename T>
class [[nodiscard]] Result {
  public:
    Result(T value) : m_value(std::move(value)) {}      // NOLINT: a value converts
    Result(Error error) : m_error(std::move(error)) {}  // NOLINT: a failure converts

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& {
        assert(ok());
        return *m_value;
    }
    T& value() & {
        assert(ok());
        return *m_value;
    }
    T&& value() && {
        assert(ok());
        return std::move(*m_value);
    }
    const Error& error() const {
        assert(!ok());
        return *m_error;
    }
    Status status() const { return ok() ? Status::Ok() : Status(*m_error); }

  private:
    std::optional<T> m_value;
    std::optional<Error> m_error;
};

}  // namespace tavrik
