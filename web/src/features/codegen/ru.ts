export default {
  "Copied as cURL": "Скопировано как cURL",
  "Cannot copy: {error}": "Не удалось скопировать: {error}",
  "Copy as code": "Копировать как код",
  "Copy as code…": "Копировать как код…",
  "Copied as {language}": "Скопировано как {language}",
  "the tab is closed": "вкладка закрыта",
};
