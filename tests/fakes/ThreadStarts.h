// SPDX-License-Identifier: GPL-3.0-or-later
// How many threads the process has started: a test that links this file counts every
// pthread_create (which std::thread and QThread both use), so that it can bound the
// threads an operation starts.
#pragma once

namespace kv3::test {

int threadsStarted();

} // namespace kv3::test
