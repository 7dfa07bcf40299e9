// The script sandbox's own messages.
export default {
  "No environment is chosen: “{name}” is not saved.": "Окружение не выбрано: переменная «{name}» не сохранена.",
  "The request is not in a collection: “{name}” is not saved.": "Запрос не входит в коллекцию: переменная «{name}» не сохранена.",
  "setNextRequest works in a collection run: in a single request it does nothing.":
    "setNextRequest действует при запуске коллекции: в отдельном запросе он ничего не делает.",
  "require({name}) is not available in Larkspire yet.": "require({name}) пока недоступен в Larkspire.",
  "{name} from postman-collection is not available in Larkspire yet.": "{name} из postman-collection пока недоступен в Larkspire.",
  "pm.sendRequest is not available in Larkspire yet.": "pm.sendRequest пока недоступен в Larkspire.",
  "pm.cookies.jar() is not available here: pm.cookies can be read.": "pm.cookies.jar() здесь недоступен: pm.cookies можно читать.",
  "pm.vault is not available here.": "pm.vault здесь недоступен.",
  "pm.sendRequest: {request}": "pm.sendRequest: {request}",
  "pm.sendRequest does not upload files: they were left out of the body.": "pm.sendRequest не отправляет файлы: они убраны из тела.",
  "The scripts did not finish in {seconds} s and were stopped.": "Скрипты не завершились за {seconds} с и были остановлены.",
  "The scripts did not finish in {seconds} s, time spent waiting on pm.sendRequest included, and were stopped.":
    "Скрипты не завершились за {seconds} с, включая ожидание pm.sendRequest, и были остановлены.",
  "The script sandbox stopped: {error}": "Песочница скриптов остановилась: {error}",
  "A script may not add or change a file to upload: its changes to the request were refused and the request is sent as it was.":
    "Скрипт не может добавить или изменить файл для отправки: его изменения запроса отклонены, запрос отправлен без них.",
  "pm.sendRequest may not upload a file: the call was refused.": "pm.sendRequest не может отправлять файлы: вызов отклонён.",
  "The script sandbox sent what it may not ({error}): the scripts were stopped.": "Песочница скриптов передала недопустимые данные ({error}): скрипты остановлены.",
  "The scripts used more than {size} of memory and were stopped.": "Скрипты заняли больше {size} памяти и были остановлены.",
  "script::Pre-request script": "Скрипт перед запросом",
  "script::Tests": "Тесты",
};
