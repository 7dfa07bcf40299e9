import type { Dictionary } from "../../i18n";

const duplicates: Dictionary = {
  Duplicates: "Дубликаты",
  Loading: "Загрузка",
  "Not duplicates": "Не дубликаты",
  "Hide this group: these requests are meant to be separate.": "Скрыть группу: эти запросы задуманы разными.",
  "Requests that call the same endpoint: the same method, address, path and query keys. Ids, numbers and variables in the path do not count, nor does the name.":
    "Запросы к одной и той же конечной точке: тот же метод, адрес, путь и ключи запроса. Идентификаторы, числа и переменные в пути не учитываются, как и имя.",
  "No duplicates: every request here calls its own endpoint.": "Дубликатов нет: каждый запрос здесь обращается к своей конечной точке.",
  "{count} group is marked as not duplicates.|{count} groups are marked as not duplicates.": {
    one: "{count} группа отмечена как не дубликаты.",
    few: "{count} группы отмечены как не дубликаты.",
    many: "{count} групп отмечены как не дубликаты.",
    other: "{count} группы отмечены как не дубликаты.",
  },
  "Show them again": "Показать снова",
  "Back to duplicates": "Назад к дубликатам",
};

export default duplicates;
