import type { Dictionary } from "../../i18n";

const samples: Dictionary = {
  "The sample collection is ready. Open a request and click Send.": "Пример коллекции готов. Откройте запрос и нажмите «Отправить».",
  "Cannot create the sample: {error}": "Не удалось создать пример: {error}",
  "Try the sample collection": "Попробовать пример коллекции",
  "Add the sample collection": "Добавить пример коллекции",
};

export default samples;
