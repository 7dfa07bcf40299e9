#pragma once

#include "support/guarded.h"
#include "support/message.h"

namespace lk {

// The UI language state. Thread-safe; a poisoned lock reads as English.
class Language {
public:
    explicit Language(Lang initial) : m_lang(initial) { }

    Lang current() const;
    // Stores the language; a poisoned lock leaves it unchanged. Answers whether it was stored.
    bool set(Lang lang);
    // Marks the lock poisoned, as when a holder failed while holding it.
    void poison();

    std::string_view text(const Message& message) const { return message.in(current()); }

private:
    Guarded<Lang> m_lang;
};

// "ru" exactly selects Russian; anything else English.
Lang lang_from_code(std::string_view code);

} // namespace lk
