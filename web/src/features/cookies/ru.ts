import type { Dictionary } from "../../i18n";

const cookies: Dictionary = {
  "cookie::Name": "Имя",
  Value: "Значение",
  Domain: "Домен",
  Path: "Путь",
  Expires: "Истекает",
  Session: "Сеанс",
  Secure: "Secure",
  "Also sent to subdomains": "Отправляется и поддоменам",
  "Edit cookie": "Изменить cookie",
  "New cookie": "Новый cookie",
  "And subdomains": "И поддомены",
  "On a date": "В дату",
  "Only over HTTPS": "Только по HTTPS",
  "Session cookies are kept until you delete them.": "Сеансовые cookies хранятся, пока вы их не удалите.",
  "All domains": "Все домены",
  "Nothing found": "Ничего не найдено",
  "No cookies yet": "Cookies пока нет",
  "Cookies that servers set are kept here and sent back with the next requests to the same site.":
    "Здесь хранятся cookies, которые устанавливают серверы; они отправляются обратно со следующими запросами к тому же сайту.",
  "Delete all": "Удалить все",
  "Delete the cookies of this domain": "Удалить cookies этого домена",
  "Filter by name, value or domain": "Фильтр по имени, значению или домену",
  "Add cookie": "Добавить cookie",
  "Cannot read cookies: {error}": "Не удалось прочитать cookies: {error}",
  "A cookie needs a domain and a name": "У cookie должны быть домен и имя",
  "Cannot save the cookie: {error}": "Не удалось сохранить cookie: {error}",
  "Cannot delete the cookie: {error}": "Не удалось удалить cookie: {error}",
  "Delete all cookies?": "Удалить все cookies?",
  "Delete the cookies of {domain}?": "Удалить cookies домена {domain}?",
  "Servers will set new ones when they need to.": "Серверы установят новые, когда им понадобится.",
};

export default cookies;
