export default {
  JSONPath: "JSONPath",
  "The expression has an error near position {pos}": "В выражении ошибка около позиции {pos}",
  "Cannot filter: {error}": "Не удалось отфильтровать: {error}",
  "Close the filter": "Закрыть фильтр",
  "Filter with JSONPath": "Фильтр JSONPath",
};
