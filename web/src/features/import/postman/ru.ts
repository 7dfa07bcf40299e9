import type { Dictionary } from "../../../i18n";

// The Russian texts of the Postman account steps, merged into the import's section.
const accountTexts: Dictionary = {
  "From your Postman account": "Из аккаунта Postman",
  "Workspaces, collections, environments and globals, with an API key.": "Рабочие пространства, коллекции, окружения и глобальные переменные по API-ключу.",
  "Connect…": "Подключить…",
  Back: "Назад",
  "Postman API key": "API-ключ Postman",
  Connect: "Подключить",
  "Create a key in Postman: your avatar → Settings → API keys → Generate API Key.": "Создайте ключ в Postman: ваш аватар → Settings → API keys → Generate API Key.",
  "A separate key is best: revoke it in Postman after the move. Larkspire uses the key only for this import and does not save it.":
    "Лучше завести отдельный ключ и отозвать его в Postman после переноса. Larkspire использует ключ только для этого импорта и не сохраняет его.",
  "Postman counts the calls against your plan’s API limit: about one for each collection and environment.":
    "Postman засчитывает вызовы в лимит API вашего тарифа: примерно по одному на каждую коллекцию и окружение.",
  "Values that Postman keeps only on your computer (“current values”) are not in the account. Check secrets after the import.":
    "Значений, которые Postman хранит только на вашем компьютере («current values»), в аккаунте нет. Проверьте секреты после импорта.",
  "Account: {user}": "Аккаунт: {user}",
  "Connected to Postman": "Подключено к Postman",
  "Change the key": "Сменить ключ",
  "This account has no workspaces.": "В этом аккаунте нет рабочих пространств.",
  "Nothing to import here.": "Здесь нечего импортировать.",
  Personal: "Личное",
  Private: "Закрытое",
  Team: "Командное",
  Public: "Публичное",
  Partner: "Партнёрское",
  "merged into Larkspire’s globals": "объединяются с глобальными переменными Larkspire",
  "already in Larkspire": "уже в Larkspire",
  "Imported before: importing it again shows what changed, and you choose what to take.":
    "Импортировано раньше: при повторном импорте видно, что изменилось, и вы выбираете, что взять.",
  "Select all": "Выбрать все",
  "Select none": "Снять выбор",
  "Selected: {count}": "Выбрано: {count}",
  "Downloading “{name}”…": "Загрузка «{name}»…",
  "{done} of {total}": "{done} из {total}",
};

export default accountTexts;
