// The collection runs' own messages: summaries, problems and the results file.
export default {
  "{name}: {error}": "{name}: {error}",
  "{name}: the script failed: {error}": "{name}: скрипт завершился с ошибкой: {error}",
  "{name}: “{test}” failed": "{name}: «{test}» не прошёл",
  "setNextRequest named “{name}”, which is not in the run": "setNextRequest назвал «{name}», которого нет в запуске",
  "setNextRequest went round {count} steps in one iteration; the run was stopped there": {
    one: "setNextRequest прошёл по кругу {count} шаг за одну итерацию; запуск остановлен",
    few: "setNextRequest прошёл по кругу {count} шага за одну итерацию; запуск остановлен",
    many: "setNextRequest прошёл по кругу {count} шагов за одну итерацию; запуск остановлен",
    other: "setNextRequest прошёл по кругу {count} шага за одну итерацию; запуск остановлен",
  },
  "{failed} of {count} request failed|{failed} of {count} requests failed": {
    one: "{failed} из {count} запроса с ошибкой",
    few: "{failed} из {count} запросов с ошибкой",
    many: "{failed} из {count} запросов с ошибкой",
    other: "{failed} из {count} запроса с ошибкой",
  },
  "{count} request sent|{count} requests sent": { one: "{count} запрос отправлен", few: "{count} запроса отправлены", many: "{count} запросов отправлены", other: "{count} запроса отправлены" },
  "{count} test failed|{count} tests failed": { one: "{count} тест не прошёл", few: "{count} теста не прошли", many: "{count} тестов не прошли", other: "{count} теста не прошли" },
  "{count} test passed|{count} tests passed": { one: "{count} тест прошёл", few: "{count} теста прошли", many: "{count} тестов прошли", other: "{count} теста прошли" },
  "Save the results": "Сохранить результаты",
  "Results saved": "Результаты сохранены",
};
