import type { Dictionary } from "../../i18n";

const tabs: Dictionary = {
  "tab::Run": "Запуск",
  "tab::Load test": "Нагрузочный тест",
  "tab::Schedule": "Расписание",
  "tab::Documentation": "Документация",
  "tab::Mock server": "Мок-сервер",
  "Untitled request": "Запрос без названия",
  "Untitled WebSocket": "WebSocket без названия",
  Untitled: "Без названия",
  "Close tab": "Закрыть вкладку",
  "All tabs": "Все вкладки",
  "Close others": "Закрыть другие",
  "Close tabs to the right": "Закрыть вкладки справа",
  "Close saved tabs": "Закрыть сохранённые вкладки",
  "Close all": "Закрыть все",
  "Save changes to “{name}”?": "Сохранить изменения в «{name}»?",
  "Your changes will be lost if you close the tab without saving.": "Если закрыть вкладку без сохранения, изменения будут потеряны.",
  "Don’t save": "Не сохранять",
  "Cannot open the request: {error}": "Не удалось открыть запрос: {error}",
  "Cannot open the folder: {error}": "Не удалось открыть папку: {error}",
  "Cannot save: {error}": "Не удалось сохранить: {error}",
  Method: "Метод",
  URL: "URL",
  "Enter a URL": "Введите URL",
  "This view is not available yet.": "Этот вид пока недоступен.",
};

export default tabs;
