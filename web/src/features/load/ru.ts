import type { Dictionary } from "../../i18n";

const load: Dictionary = {
  "Choose the requests to send.": "Выберите запросы для отправки.",
  "A test takes from 1 to {max} users.": "В тесте от 1 до {max} пользователей.",
  "A test starts up to {max} iterations a second.": "Тест запускает до {max} итераций в секунду.",
  "A test lasts from a second to a day.": "Тест длится от секунды до суток.",
  "Choose from 1 to {max} passes per user.": "Выберите от 1 до {max} проходов на пользователя.",
  "The pause after a request is up to 10 minutes.": "Пауза после запроса — до 10 минут.",
  "The share of errors that stops the test is from 1 to 100 %.": "Доля ошибок, останавливающая тест, — от 1 до 100 %.",
  "Statuses are written as 200, 2xx or 300-399: “{codes}” is not.": "Статусы пишутся как 200, 2xx или 300-399: «{codes}» так не записан.",
  "The time of a check is more than 0 ms.": "Время проверки — больше 0 мс.",
  "A check of a header needs its name.": "Проверке заголовка нужно его имя.",
  "A check of JSON needs a path, like $.state.": "Проверке JSON нужен путь, например $.state.",
  "A check of the body needs a regular expression.": "Проверке тела нужно регулярное выражение.",
  "“{pattern}” is not a regular expression.": "«{pattern}» — не регулярное выражение.",
  "A value needs the name of its variable.": "Значению нужно имя его переменной.",
  "The name of a variable has letters, digits, _ . and - only: “{name}” has more.":
    "В имени переменной только буквы, цифры, _ . и -: в «{name}» есть другие знаки.",
  "A value needs where to take it from.": "Значению нужно, откуда его взять.",
  "A transaction needs a name.": "Транзакции нужно имя.",
  "The transaction “{name}” starts or ends with a request that is not in the test.": "Транзакция «{name}» начинается или кончается запросом, которого нет в тесте.",
  "The transaction “{name}” ends before it starts.": "Транзакция «{name}» кончается раньше, чем начинается.",
  "All requests": "Все запросы",
  "The share of the scenario “{name}” must be more than 0.": "Доля сценария «{name}» должна быть больше 0.",
  "The scenario “{name}” has none of the requests of the test.": "В сценарии «{name}» нет ни одного запроса теста.",
};

export default load;
