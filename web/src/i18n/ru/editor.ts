import type { Dictionary } from "../dictionary";

// The code editors' own words.
const editor: Dictionary = {
  Find: "Найти",
  Replace: "Заменить",
  next: "далее",
  previous: "назад",
  all: "все",
  "match case": "с учётом регистра",
  regexp: "рег. выражение",
  "by word": "целые слова",
  replace: "заменить",
  "replace all": "заменить все",
  close: "закрыть",
  "Go to line": "Перейти к строке",
  go: "перейти",
  "Fold line": "Свернуть строку",
  "Unfold line": "Развернуть строку",
  "folded code": "свёрнутый код",
  unfold: "развернуть",
  Completions: "Дополнения",
  "Control character": "Управляющий символ",
};

export default editor;
