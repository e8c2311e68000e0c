// SPDX-License-Identifier: GPL-3.0-or-later
// Waiting for the print server without freezing the window.
#pragma once

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace kv3 {

// Runs work on a thread of its own and returns when it has ended, rethrowing what it
// threw. Called on the application's main thread, that thread meanwhile goes on
// handling its events, all but user input: the window repaints, and no click starts
// another handler halfway through this one (the input is handled afterwards).
// Elsewhere, or without an application, work simply runs on the calling thread.
void runOffThread(const std::function<void()>& work);

template <class Work> auto awaitOffThread(Work&& work) -> std::invoke_result_t<Work&>
{
    using Result = std::invoke_result_t<Work&>;
    if constexpr (std::is_void_v<Result>) {
        runOffThread(work);
    } else {
        std::optional<Result> result;
        runOffThread([&] { result.emplace(work()); });
        return std::move(*result);
    }
}

} // namespace kv3
