import type { Dictionary } from "../dictionary";

// The command palette and the sidebar's search line.
const palette: Dictionary = {
  "Search requests": "Поиск запросов",
  "Search requests by name, URL or folder…   Type > for commands": "Ищите запросы по имени, URL или папке…   Введите > для команд",
  "palette::Recent and open": "Недавние и открытые",
  "palette::Requests": "Запросы",
  "palette::Commands": "Команды",
  "palette::move": "выбрать",
  "palette::open": "открыть",
  "palette::open in a new tab": "открыть в новой вкладке",
  "palette::close": "закрыть",
  "Open settings": "Открыть настройки",
  "Open the vault": "Открыть хранилище секретов",
  "Back up all data…": "Сделать копию всех данных…",
  "Restore from a backup…": "Восстановить из копии…",
  "Hide the console": "Скрыть консоль",
  "Show the console": "Показать консоль",
  "Switch to light theme": "Включить светлую тему",
  "Switch to dark theme": "Включить тёмную тему",
  "Check for updates": "Проверить обновления",
  "What’s new in Larkspire": "Что нового в Larkspire",
  "Use no environment": "Без окружения",
  "Use environment: {name}": "Окружение: {name}",
  "Documentation of “{name}”": "Документация «{name}»",
  "Run “{name}”…": "Запустить «{name}»…",
  "Run “{name}” on a schedule…": "Запускать «{name}» по расписанию…",
  "Open a folder as a collection…": "Открыть папку как коллекцию…",
  "Create the sample collection": "Создать пример коллекции",
};

export default palette;
