// Result: a value or an error, the way the platform layer reports failures without exceptions.
//
// An Error is a message for people plus an optional numeric code for programs. Reading the value
// of a failed Result (or the error of a successful one) is a programming fault and aborts.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace korvanta::kit {

struct Error {
    std::string message;
    std::optional<int> code;

    Error() = default;
    explicit Error(std::string message, std::optional<int> code = std::nullopt)
        : message(std::move(message)), code(code) {}
    bool operator==(const Error&) const = default;
};

namespace detail {
[[noreturn]] inline void resultMisuse(const char* what, const std::string& message) {
    std::fprintf(stderr, "kit::Result: %s (%s)\n", what, message.c_str());
    std::abort();
}
}  // namespace detail

template <typename T>
class [[nodiscard]] Result {
    static_assert(!std::is_reference_v<T>, "Result holds values");
    static_assert(!std::is_same_v<std::remove_cv_t<T>, Error>, "Result<Error> is ambiguous");

  public:
    // The requires-clause keeps Result and Error out, so copies and moves reach their own
    // constructors.
    template <typename U = T>
    requires std::is_constructible_v<T, U&&> &&
        (!std::is_same_v<std::remove_cvref_t<U>, Result>)&&(!std::is_same_v<std::remove_cvref_t<U>, Error>)
            Result(U&& value)  // NOLINT(bugprone-forwarding-reference-overload)
        : state_(std::in_place_index<0>, std::forward<U>(value)) {}
    Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & {
        check();
        return std::get<0>(state_);
    }
    const T& value() const& {
        check();
        return std::get<0>(state_);
    }
    T&& value() && {
        check();
        return std::get<0>(std::move(state_));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    template <typename U = T>
    T valueOr(U&& fallback) const& {
        return ok() ? std::get<0>(state_) : static_cast<T>(std::forward<U>(fallback));
    }
    template <typename U = T>
    T valueOr(U&& fallback) && {
        return ok() ? std::get<0>(std::move(state_)) : static_cast<T>(std::forward<U>(fallback));
    }

    const Error& error() const {
        if (ok()) detail::resultMisuse("error() of a successful result", "");
        return std::get<1>(state_);
    }

  private:
    void check() const {
        if (!ok()) detail::resultMisuse("value() of a failed result", std::get<1>(state_).message);
    }

    std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
  public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}

    bool ok() const { return !error_.has_value(); }
    explicit operator bool() const { return ok(); }
    const Error& error() const {
        if (ok()) detail::resultMisuse("error() of a successful result", "");
        return *error_;
    }

  private:
    std::optional<Error> error_;
};

}  // namespace korvanta::kit
