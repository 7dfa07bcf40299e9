import type { Dictionary } from "../../i18n";

const replace: Dictionary = {
  "Find and replace…": "Найти и заменить…",
  Everywhere: "Везде",
  "All collections": "Все коллекции",
  "All environments and globals": "Все окружения и глобальные",
  Where: "Где",
  Collection: "Коллекция",
  "Match case": "Учитывать регистр",
  "Regular expression": "Регулярное выражение",
  "Replace with": "Заменить на",
  "Replace this match": "Заменить это совпадение",
  "Replace {count}": "Заменить {count}",
  Undo: "Отменить",
  "Nothing found.": "Ничего не найдено.",
  "Cannot search: {error}": "Не удалось выполнить поиск: {error}",
  "Not a valid regular expression: {error}": "Неверное регулярное выражение: {error}",
  "Unsaved changes in an open tab: save or discard them to replace here": "Несохранённые изменения в открытой вкладке: сохраните или отмените их, чтобы заменить здесь",
  "Type the text to find in URLs, headers, bodies, auth, scripts, descriptions and variables. A replacement is saved at once and can be undone while this window is open.":
    "Введите текст для поиска в URL, заголовках, телах, авторизации, скриптах, описаниях и переменных. Замена сохраняется сразу, и её можно отменить, пока это окно открыто.",
  "The replacement is undone.": "Замена отменена.",
  "{count} match|{count} matches": { one: "{count} совпадение", few: "{count} совпадения", many: "{count} совпадений", other: "{count} совпадения" },
  "in {count} place|in {count} places": { one: "в {count} месте", few: "в {count} местах", many: "в {count} местах", other: "в {count} места" },
  "Replaced {count} match|Replaced {count} matches": { one: "Заменено {count} совпадение", few: "Заменено {count} совпадения", many: "Заменено {count} совпадений", other: "Заменено {count} совпадения" },
  "Undone, except {count} place changed since.|Undone, except {count} places changed since.": {
    one: "Отменено, кроме {count} места, изменённого с тех пор.",
    few: "Отменено, кроме {count} мест, изменённых с тех пор.",
    many: "Отменено, кроме {count} мест, изменённых с тех пор.",
    other: "Отменено, кроме {count} места, изменённого с тех пор.",
  },
  "Query parameter": "Параметр запроса",
  "Path variable": "Переменная пути",
  "Body field": "Поле тела",
  "GraphQL query": "Запрос GraphQL",
  "GraphQL variables": "Переменные GraphQL",
  "API key name": "Имя API-ключа",
};

export default replace;
