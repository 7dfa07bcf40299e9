export default {
  JSONPath: "JSONPath",
  "{count} match|{count} matches": { one: "{count} совпадение", few: "{count} совпадения", many: "{count} совпадений", other: "{count} совпадения" },
  "The expression has an error near position {pos}": "В выражении ошибка около позиции {pos}",
  "The body is not valid JSON": "Тело — не корректный JSON",
  "Cannot filter: {error}": "Не удалось отфильтровать: {error}",
  "Close the filter": "Закрыть фильтр",
  "Filter with JSONPath": "Фильтр JSONPath",
};
