import type { Dictionary } from "../dictionary";

// Texts shared by the whole page: buttons, the root, the welcome view, formats.
const common: Dictionary = {
  "Cannot read the version from disk: {error}": "Не удалось прочитать версию с диска: {error}",
  Close: "Закрыть",
  Cancel: "Отмена",
  OK: "OK",
  "The window's page ran out of memory and was loaded again. Your tabs were reopened from their drafts.":
    "Странице окна не хватило памяти, и она загружена заново. Вкладки открыты снова из черновиков.",
  "The window's page stopped unexpectedly and was loaded again. Your tabs were reopened from their drafts.":
    "Страница окна неожиданно остановилась и загружена заново. Вкладки открыты снова из черновиков.",
  "This part of the window could not be shown: {error}": "Эту часть окна не удалось показать: {error}",
  Resize: "Изменить размер",
  Clear: "Очистить",
  "the clipboard refused the text": "буфер обмена не принял текст",
  Password: "Пароль",
  search: "поиск",
  "new request": "новый запрос",
  send: "отправить",
  import: "импорт",
  "A fast REST client. Everything stays on this computer.": "Быстрый REST-клиент. Всё остаётся на этом компьютере.",
  "Import from Postman": "Импорт из Postman",
  "New request": "Новый запрос",
  Today: "Сегодня",
  Yesterday: "Вчера",
  "{size} B": "{size} Б",
  "{size} KB": "{size} КБ",
  "{size} MB": "{size} МБ",
  "{size} GB": "{size} ГБ",
  "{time} ms": "{time} мс",
  "{time} s": "{time} с",
  "{min} min {sec} s": "{min} мин {sec} с",
  "{count} request|{count} requests": { one: "{count} запрос", few: "{count} запроса", many: "{count} запросов", other: "{count} запроса" },
};

export default common;
