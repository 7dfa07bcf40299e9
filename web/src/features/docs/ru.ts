import type { Dictionary } from "../../i18n";

const docs: Dictionary = {
  Export: "Экспорт",
  Copied: "Скопировано",
  "The language of the example requests": "Язык примеров запросов",
  "Example request": "Пример запроса",
  "HTML page…": "HTML-страница…",
  "Markdown file…": "Файл Markdown…",
  "Cannot read the collection: {error}": "Не удалось прочитать коллекцию: {error}",
  "Save the documentation": "Сохранить документацию",
  "Documentation saved": "Документация сохранена",
  "Only the start is shown: the body is {size}.": "Показано только начало: размер тела {size}.",
  "Open the request": "Открыть запрос",
  "Example responses": "Примеры ответов",
  "Example response": "Пример ответа",
  "There are no requests in this collection yet.": "В этой коллекции пока нет запросов.",
  "inherited from folder “{name}”": "унаследовано от папки «{name}»",
  "inherited from the collection": "унаследовано от коллекции",
};

export default docs;
