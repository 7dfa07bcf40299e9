// The release notes built into this version, newest first.
export const releaseNotesEn = `# Larkspire release notes

## 0.8.1
- Backups from the settings: **Back up…**, **Restore…** and automatic backups every day or week
- The settings dialog has Network, Data and Updates pages
- The whole interface is available in Russian

## 0.8.0
- Collections, folders and requests are kept in one local database
- Drafts of open tabs survive a restart

## 0.7.3
- The proxy password and key passphrases are kept in the system keyring

## 0.7.2
- Client certificates by host, as PEM files or PKCS#12 bundles

## 0.7.1
- Faster start with large workspaces

## 0.7.0
- Load tests with live charts and kept reports

## 0.6.3
- Fixes for redirects that change the method

## 0.6.2
- Saved examples open beside the response

## 0.6.1
- \`pm.sendRequest\` follows the request settings

## 0.6.0
- Mock servers from saved examples

## 0.5.3
- Cookies can be edited by domain

## 0.5.2
- Responses can be compared side by side

## 0.5.1
- The JSONPath filter of a response

## 0.5.0
- Collection runs with data files and reports

## 0.4.3
- Better errors for TLS failures

## 0.4.2
- Server-sent events are shown as they arrive

## 0.4.1
- WebSocket requests with a message history

## 0.4.0
- Scripts before requests and tests after them

## 0.3.3
- Environments can be duplicated

## 0.3.2
- Variables show their value on hover

## 0.3.1
- Import of OpenAPI descriptions

## 0.3.0
- Import of Postman collections and environments

## 0.2.2
- The command palette: <kbd>Ctrl</kbd>+<kbd>K</kbd>

## 0.2.1
- Copy a request as cURL or code

## 0.2.0
- Faster import
- History of sent requests

## 0.1.2
- Dark theme

## 0.1.1
- Request headers and query parameters as tables

## 0.1.0
- The first release: send HTTP requests and see their answers
`;

export const releaseNotesRu = `# Что нового в Larkspire

## 0.8.1
- Резервные копии в настройках: **Создать копию…**, **Восстановить…** и автоматические копии раз в день или неделю
- В окне настроек есть страницы «Сеть», «Данные» и «Обновления»
- Весь интерфейс доступен на русском языке

## 0.8.0
- Коллекции, папки и запросы хранятся в одной локальной базе данных
- Черновики открытых вкладок переживают перезапуск

## 0.7.3
- Пароль прокси и пароли ключей хранятся в системной связке ключей

## 0.7.2
- Клиентские сертификаты по хостам, в файлах PEM или наборах PKCS#12

## 0.7.1
- Быстрый запуск с большими рабочими областями

## 0.7.0
- Нагрузочные тесты с живыми графиками и сохранёнными отчётами

## 0.6.3
- Исправлены перенаправления, меняющие метод

## 0.6.2
- Сохранённые примеры открываются рядом с ответом

## 0.6.1
- \`pm.sendRequest\` учитывает настройки запроса

## 0.6.0
- Mock-серверы из сохранённых примеров

## 0.5.3
- Cookies можно изменять по доменам

## 0.5.2
- Ответы можно сравнивать рядом

## 0.5.1
- Фильтр JSONPath для ответа

## 0.5.0
- Запуски коллекций с файлами данных и отчётами

## 0.4.3
- Понятнее ошибки TLS

## 0.4.2
- Server-sent events показываются по мере прихода

## 0.4.1
- Запросы WebSocket с историей сообщений

## 0.4.0
- Скрипты перед запросами и тесты после них

## 0.3.3
- Окружения можно копировать

## 0.3.2
- Переменные показывают значение при наведении

## 0.3.1
- Импорт описаний OpenAPI

## 0.3.0
- Импорт коллекций и окружений Postman

## 0.2.2
- Палитра команд: <kbd>Ctrl</kbd>+<kbd>K</kbd>

## 0.2.1
- Копирование запроса как cURL или кода

## 0.2.0
- Быстрее импорт
- История отправленных запросов

## 0.1.2
- Тёмная тема

## 0.1.1
- Заголовки и параметры запроса в виде таблиц

## 0.1.0
- Первый выпуск: отправка HTTP-запросов и просмотр ответов
`;
