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
};

export default environments;
