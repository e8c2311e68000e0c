// SPDX-License-Identifier: GPL-3.0-or-later
// How the record store reports a fault: a value, never an exception, so that a fault
// cannot escape into a caller's event loop.
#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace kv3 {

struct StoreError
{
    enum class Kind
    {
        CannotOpen,   // the file or its folder cannot be opened or made
        ReadOnly,     // the file, its folder or the medium is read-only
        Locked,       // another program holds the database
        DiskFull,     // the disk (or the store's size limit) is full
        NotADatabase, // the file is not an SQLite database, or is damaged
        NewerSchema,  // made by a newer version of this software
        Refused,      // the record itself was refused (bad input)
        Other,
    };

    Kind kind = Kind::Other;
    QString message; // for the operator: what failed, where, and why
};

// What a store operation gives back: a value, or the fault that stopped it.
template <class T> class StoreResult
{
public:
    StoreResult(T value) : m_value(std::move(value)) {}
    StoreResult(StoreError error) : m_error(std::move(error)) {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    T& value() { return *m_value; }
    const T& value() const { return *m_value; }
    T* operator->() { return &*m_value; }
    const T* operator->() const { return &*m_value; }
    const StoreError& error() const { return m_error; }

private:
    std::optional<T> m_value;
    StoreError m_error;
};

// An operation that gives back nothing but may fail: empty when it succeeded.
using StoreStatus = std::optional<StoreError>;

} // namespace kv3
