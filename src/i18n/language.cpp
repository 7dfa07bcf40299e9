/*
 * Keeps the language behind a guard whose lock attempt can come back empty, so both accessors test
 * it before dereferencing.
 */
#include "i18n/language.h"

namespace lk {

Lang Language::current() const
{
    auto lang = m_lang.lock();
    return lang ? **lang : Lang::En;
}

bool Language::set(Lang lang)
{
    auto held = m_lang.lock();
    if (!held)
        return false;
    **held = lang;
    return true;
}

void Language::poison() { m_lang.poison(); }

// Case and region are not normalised: "RU" and "ru-RU" both give English.
Lang lang_from_code(std::string_view code) { return code == "ru" ? Lang::Ru : Lang::En; }

} // namespace lk
