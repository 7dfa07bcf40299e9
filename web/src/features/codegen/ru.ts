export default {
  "Copied as cURL": "Скопировано как cURL",
  "Cannot copy: {error}": "Не удалось скопировать: {error}",
  "the clipboard refused the text": "буфер обмена не принял текст",
  "Copy as code": "Копировать как код",
  "Copied as {language}": "Скопировано как {language}",
  "the tab is closed": "вкладка закрыта",
};
