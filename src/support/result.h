#pragma once

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "support/app_error.h"

namespace lk {

// A value or an error. Errors are made by the error type's own factories;
// `TRY` returns an error early and yields the value otherwise.
template <typename T, typename E = AppError>
class [[nodiscard]] Result {
public:
    using ValueType = T;
    using ErrorType = E;

    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) { }
    Result(E error) : m_state(std::in_place_index<1>, std::move(error)) { }
    // A value of another type that converts into the value type (JSON into a command value).
    // clang-format off
    template <typename U>
        requires(!std::is_same_v<std::decay_t<U>, T> && !std::is_same_v<std::decay_t<U>, E> &&
                 std::is_convertible_v<U, T> && !std::is_convertible_v<U, E>)
    Result(U&& value) : m_state(std::in_place_index<0>, T(std::forward<U>(value))) {}
    // clang-format on
    // An error of another type that converts into this one (AppError into a command failure).
    // clang-format off
    template <typename U>
        requires(!std::is_same_v<std::decay_t<U>, E> && !std::is_same_v<std::decay_t<U>, T> &&
                 std::is_convertible_v<U, E> && !std::is_convertible_v<U, T>)
    Result(U&& error) : m_state(std::in_place_index<1>, E(std::forward<U>(error))) {}
    // clang-format on

    bool ok() const { return m_state.index() == 0; }
    bool is_error() const { return !ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T release_value() { return std::move(std::get<0>(m_state)); }

    E& error() & { return std::get<1>(m_state); }
    const E& error() const& { return std::get<1>(m_state); }
    E release_error() { return std::move(std::get<1>(m_state)); }

    T value_or(T fallback) && { return ok() ? release_value() : std::move(fallback); }

private:
    std::variant<T, E> m_state;
};

template <typename E>
class [[nodiscard]] Result<void, E> {
public:
    using ValueType = void;
    using ErrorType = E;

    Result() = default;
    Result(E error) : m_error(std::move(error)) { }
    // clang-format off
    template <typename U>
        requires(!std::is_same_v<std::decay_t<U>, E> && std::is_convertible_v<U, E>)
    Result(U&& error) : m_error(E(std::forward<U>(error))) {}
    // clang-format on

    bool ok() const { return !m_error.has_value(); }
    bool is_error() const { return m_error.has_value(); }
    void release_value() { }

    E& error() & { return *m_error; }
    const E& error() const& { return *m_error; }
    E release_error() { return std::move(*m_error); }

private:
    std::optional<E> m_error;
};

using VoidResult = Result<void>;

} // namespace lk

// Evaluates a Result; returns its error from the enclosing function, else yields its value.
#define TRY(expression)                     \
    ({                                      \
        auto _lk_try = (expression);        \
        if (_lk_try.is_error())             \
            return _lk_try.release_error(); \
        _lk_try.release_value();            \
    })
