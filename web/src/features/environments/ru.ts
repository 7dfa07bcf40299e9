import type { Dictionary } from "../../i18n";

const environments: Dictionary = {
  Secret: "Секрет",
  Active: "Активно",
  "Set active": "Сделать активным",
  Environment: "Окружение",
  "Global variables": "Глобальные переменные",
  "not used": "не используется",
  "A later row with this name is used instead": "Вместо неё используется строка ниже с тем же именем",
  "Add variable": "Добавить переменную",
  "Search variables": "Поиск переменных",
  "Globals are visible from every collection. Collection variables and the active environment override them.":
    "Глобальные переменные видны из любой коллекции. Переменные коллекции и активного окружения их переопределяют.",
  "When this environment is active, its variables override collection variables and globals.":
    "Когда это окружение активно, его переменные переопределяют переменные коллекции и глобальные.",
  "No environment": "Без окружения",
  "Manage environments": "Управление окружениями",
  "Active environment": "Активное окружение",
  "Variables in scope": "Видимые переменные",
  "No variables": "Нет переменных",
  empty: "пусто",
  "No active environment": "Нет активного окружения",
  "The active tab is not in a collection": "Активная вкладка не относится к коллекции",
  "Hide secrets": "Скрыть секреты",
  "Show secrets": "Показать секреты",
  "Priority: environment → collection → globals": "Приоритет: окружение → коллекция → глобальные",
  "All variables used in “{name}” are defined": "Все переменные, используемые в «{name}», определены",
  "used in “{name}”": "используются в «{name}»",
  "Cannot check the variables: {error}": "Не удалось проверить переменные: {error}",
};

export default environments;
