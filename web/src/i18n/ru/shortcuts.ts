import type { Dictionary } from "../dictionary";

// The names of the commands in the shortcut list.
const shortcuts: Dictionary = {
  "Send the request": "Отправить запрос",
  "Send and save…": "Отправить и сохранить…",
  Save: "Сохранить",
  "Search requests and commands": "Поиск запросов и команд",
  "New collection": "Новая коллекция",
  "Close the tab": "Закрыть вкладку",
  "Import…": "Импорт…",
  "Edit the URL": "Изменить URL",
  "Response below or beside": "Ответ снизу или сбоку",
  "Copy as cURL": "Копировать как cURL",
  "Show or hide the console": "Показать или скрыть консоль",
  "Find and replace": "Найти и заменить",
  "Show or hide the sidebar": "Показать или скрыть боковую панель",
  "Next tab": "Следующая вкладка",
  "Previous tab": "Предыдущая вкладка",
  "Zoom in": "Увеличить",
  "Zoom out": "Уменьшить",
  "Actual size": "Реальный размер",
  "Go to tab": "Перейти к вкладке",
  "Find in an editor, the response or variables": "Найти в редакторе, ответе или переменных",
  "Next or previous difference in a comparison": "Следующее или предыдущее различие при сравнении",
  "Toggle full screen": "Полноэкранный режим",
};

export default shortcuts;
