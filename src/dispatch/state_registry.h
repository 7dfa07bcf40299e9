#pragma once

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <typeindex>

#include <boost/core/demangle.hpp>

namespace lk::dispatch {

// One shared value per type, registered once at start-up and never removed.
// Thread-safe; the registry's lock is never held while a state's own lock is taken.
class StateRegistry {
public:
    // Stores the value; a second value of a type keeps the first and answers false.
    template <typename T>
    bool manage(std::shared_ptr<T> value)
    {
        std::lock_guard lock(m_mutex);
        return m_states.emplace(std::type_index(typeid(T)), std::shared_ptr<void>(std::move(value))).second;
    }

    template <typename T>
    std::shared_ptr<T> find() const
    {
        std::lock_guard lock(m_mutex);
        auto it = m_states.find(std::type_index(typeid(T)));
        return it == m_states.end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }

    // A lookup from inside the program of a state that must exist.
    template <typename T>
    std::shared_ptr<T> get() const
    {
        auto value = find<T>();
        if (!value) {
            // Programming error: start-up registers every state before anything looks one up.
            std::fprintf(
                stderr, "state() called before manage() for %s\n", boost::core::demangle(typeid(T).name()).c_str());
            std::abort();
        }
        return value;
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::type_index, std::shared_ptr<void>> m_states;
};

} // namespace lk::dispatch
