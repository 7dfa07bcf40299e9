import type { Dictionary } from "../dictionary";

const variables: Dictionary = {
  "A random v4 UUID": "Случайный UUID v4",
  "Current Unix time in seconds": "Текущее время Unix в секундах",
  "Current time, ISO 8601 in UTC": "Текущее время, ISO 8601 в UTC",
  "A random integer from 0 to 1000": "Случайное целое от 0 до 1000",
  "true or false": "true или false",
  "A random letter or digit": "Случайная буква или цифра",
  "A random color like #a1b2c3": "Случайный цвет вида #a1b2c3",
  "A random e-mail address": "Случайный адрес e-mail",
  "in environment “{name}”": "в окружении «{name}»",
  "in collection “{name}”": "в коллекции «{name}»",
  "in a script": "в скрипте",
  "on the mock server": "на мок-сервере",
  "in globals": "в глобальных переменных",
  "from environment “{name}”": "из окружения «{name}»",
  "from collection “{name}”": "из коллекции «{name}»",
  "from a script": "из скрипта",
  "from the mock server": "с мок-сервера",
  "from globals": "из глобальных переменных",
};

export default variables;
