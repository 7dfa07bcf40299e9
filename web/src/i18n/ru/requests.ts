import type { Dictionary } from "../dictionary";

// Request building: auth labels, notes of the added headers, warnings and URL checks.
const requests: Dictionary = {
  "Your “{header}” header is used instead of the one from auth settings.": "Используется ваш заголовок «{header}», а не заголовок из настроек авторизации.",
  "Auth from folder “{name}”": "Авторизация из папки «{name}»",
  "Auth from collection “{name}”": "Авторизация из коллекции «{name}»",
  "The bearer token is empty, so no Authorization header is sent.": "Bearer-токен пуст, поэтому заголовок Authorization не отправляется.",
  "The API key name is empty, so the key is not sent.": "Имя API-ключа пустое, поэтому ключ не отправляется.",
  "{auth} auth is not supported yet: the request is sent without it.": "Авторизация {auth} пока не поддерживается: запрос отправляется без неё.",
  "Form field “{name}” has no file selected.": "В поле формы «{name}» не выбран файл.",
  "Your Content-Type header had no boundary, so the one from the form is used.": "В вашем заголовке Content-Type нет boundary, поэтому используется заголовок формы.",
  "GraphQL variables are not valid JSON and were not sent.": "Переменные GraphQL — не корректный JSON, они не отправлены.",
  "The body is not sent with {method}. Turn on “Send body with {method}” to send it.": "Тело не отправляется с {method}. Включите «Отправлять тело с {method}», чтобы отправить его.",
  "No file is selected for the body.": "Файл для тела не выбран.",
  "Cookie jar, joined with your Cookie header": "Хранилище cookie вместе с вашим заголовком Cookie",
  "From URL": "Из URL",
  "{reference} grows too long when resolved, so part of it is left as typed.": "{reference} при подстановке становится слишком длинной, поэтому часть оставлена как есть.",
  "The URL comes out empty.": "URL получается пустым.",
  "The URL comes out empty: {names} has no value.|The URL comes out empty: {names} have no value.": {
    one: "URL получается пустым: у {names} нет значения.",
    few: "URL получается пустым: у {names} нет значений.",
    many: "URL получается пустым: у {names} нет значений.",
    other: "URL получается пустым: у {names} нет значений.",
  },
  "The URL has a variable that is not defined: {names}|The URL has variables that are not defined: {names}": {
    one: "В URL есть неопределённая переменная: {names}",
    few: "В URL есть неопределённые переменные: {names}",
    many: "В URL есть неопределённые переменные: {names}",
    other: "В URL есть неопределённые переменные: {names}",
  },
};

export default requests;
