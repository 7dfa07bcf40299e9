import type { Dictionary } from "../../i18n";

const vault: Dictionary = {
  Vault: "Хранилище секретов",
  "Secrets for {{vault:name}} in requests and pm.vault in scripts. They stay on this computer, apart from collections and environments: no export takes them along.":
    "Секреты для {{vault:name}} в запросах и pm.vault в скриптах. Они остаются на этом компьютере, отдельно от коллекций и окружений: ни один экспорт их не забирает.",
  "The vault is empty.": "Хранилище пусто.",
  "vault::Name": "Имя",
  "vault::Show": "Показать",
  "vault::Hide": "Скрыть",
  "Value of {name}": "Значение {name}",
  "Copy {reference}": "Копировать {reference}",
  "Copied {reference}": "Скопировано: {reference}",
  "Add a secret": "Добавить секрет",
  "A secret with this name is in the vault already.": "Секрет с таким именем уже есть в хранилище.",
  "Cannot save the vault: {error}": "Не удалось сохранить хранилище: {error}",
};

export default vault;
