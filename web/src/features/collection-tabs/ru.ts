import type { Dictionary } from "../../i18n";

const collectionTabs: Dictionary = {
  Documentation: "Документация",
  Panels: "Панели",
  "Find duplicates…": "Найти дубликаты…",
  "The collection as a page to read and to save as HTML or Markdown": "Коллекция как страница для чтения и сохранения в HTML или Markdown",
  "Collection variables are used by every request in this collection. An active environment overrides them; they override globals.":
    "Переменные коллекции используются всеми её запросами. Активное окружение их переопределяет, а они переопределяют глобальные.",
  "Requests and folders set to “Inherit” use this auth.": "Запросы и папки с выбором «Наследовать» используют эту авторизацию.",
  "Requests in this folder set to “Inherit” use this auth.": "Запросы этой папки с выбором «Наследовать» используют эту авторизацию.",
  "What is this collection about?": "О чём эта коллекция?",
  "What is in this folder?": "Что в этой папке?",
  "These run for every request in the collection, before the scripts of its folders and requests.": "Выполняются для каждого запроса коллекции, до скриптов её папок и запросов.",
  "These run for every request in the folder, before the request’s own scripts.": "Выполняются для каждого запроса папки, до собственных скриптов запроса.",
};

export default collectionTabs;
