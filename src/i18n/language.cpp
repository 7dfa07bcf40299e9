#include "i18n/language.h"

namespace lk {

Lang Language::current() const
{
    std::lock_guard lock(m_mutex);
    return m_poisoned ? Lang::En : m_lang;
}

bool Language::set(Lang lang)
{
    std::lock_guard lock(m_mutex);
    if (m_poisoned)
        return false;
    m_lang = lang;
    return true;
}

void Language::poison()
{
    std::lock_guard lock(m_mutex);
    m_poisoned = true;
}

Lang lang_from_code(std::string_view code) { return code == "ru" ? Lang::Ru : Lang::En; }

} // namespace lk
