#pragma once

#include <QCoroTask>

#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <type_traits>

namespace tovira::test {

namespace detail {
template<typename T>
QCoro::Task<std::optional<T>> catching(QCoro::Task<T> task, std::exception_ptr &failure)
{
    try {
        co_return co_await task;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return std::nullopt;
}

inline QCoro::Task<bool> catchingVoid(QCoro::Task<void> task, std::exception_ptr &failure)
{
    try {
        co_await task;
    } catch (...) {
        failure = std::current_exception();
    }
    co_return true;
}
} // namespace detail

/// Runs a task to its end in a nested event loop and returns its value or rethrows its
/// failure (QCoro::waitFor alone never returns when the task throws).
template<typename T>
T await(QCoro::Task<T> task)
{
    std::exception_ptr failure;
    if constexpr (std::is_void_v<T>) {
        QCoro::waitFor(detail::catchingVoid(std::move(task), failure));
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<T> value = QCoro::waitFor(detail::catching(std::move(task), failure));
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*value);
    }
}

/// The failure a task ends with; a test failure when it ends without one.
template<typename Failure, typename T>
Failure failureOf(QCoro::Task<T> task, Failure none)
{
    try {
        await(std::move(task));
    } catch (const Failure &failure) {
        return failure;
    }
    ADD_FAILURE() << "the call did not fail";
    return none;
}

} // namespace tovira::test
