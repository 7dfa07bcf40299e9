#pragma once

#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace lk {

// A value behind its own lock. A holder that leaves by an exception while it
// holds the value poisons it for good, as `poison()` does; a poisoned value is
// never handed out again.
template <typename T>
class Guarded {
public:
    // The value, locked for as long as this lives.
    template <typename V>
    class Access {
    public:
        V& operator*() const { return *m_value; }
        V* operator->() const { return m_value; }

        Access(Access&&) noexcept = default;
        Access(const Access&) = delete;
        Access& operator=(const Access&) = delete;
        Access& operator=(Access&&) = delete;
        ~Access()
        {
            if (m_lock.owns_lock() && std::uncaught_exceptions() > m_exceptions_at_entry)
                *m_poisoned = true;
        }

    private:
        friend class Guarded;
        Access(std::mutex& mutex, V& value, bool& poisoned)
            : m_lock(mutex), m_value(&value), m_poisoned(&poisoned), m_exceptions_at_entry(std::uncaught_exceptions())
        {
        }

        std::unique_lock<std::mutex> m_lock;
        V* m_value;
        bool* m_poisoned;
        int m_exceptions_at_entry;
    };

    template <typename... Args>
    explicit Guarded(Args&&... args) : m_value(std::forward<Args>(args)...)
    {
    }
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;

    // The locked value; none once it is poisoned.
    std::optional<Access<T>> lock() { return access<T>(m_value); }
    std::optional<Access<const T>> lock() const { return access<const T>(m_value); }

    void poison()
    {
        std::lock_guard lock(m_mutex);
        m_poisoned = true;
    }

private:
    template <typename V>
    std::optional<Access<V>> access(V& value) const
    {
        Access<V> held(m_mutex, value, m_poisoned);
        if (m_poisoned)
            return std::nullopt;
        return std::optional<Access<V>>(std::move(held));
    }

    mutable std::mutex m_mutex;
    T m_value;
    mutable bool m_poisoned = false;
};

} // namespace lk
