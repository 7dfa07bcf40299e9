import type { Dictionary } from "../dictionary";

// The request comparison view: its parts, rows and notes.
const compare: Dictionary = {
  "Compare with “{name}”": "Сравнить с «{name}»",
  "These requests are the same apart from the name and the folder.": "Эти запросы совпадают, кроме имени и папки.",
  "The same in both: {parts}": "Совпадает: {parts}",
  "JSON is compared by content: keys in order, spacing aside.": "JSON сравнивается по содержимому: ключи по порядку, без учёта отступов.",
  "compare::Method and URL": "Метод и URL",
  "compare::Query params": "Параметры запроса",
  "compare::Path variables": "Переменные пути",
  "compare::Headers": "Заголовки",
  "compare::Body": "Тело",
  "compare::Auth": "Авторизация",
  "compare::Type": "Тип",
  "compare::Token": "Токен",
  "compare::Username": "Имя пользователя",
  "compare::Password": "Пароль",
  "compare::Key": "Ключ",
  "compare::Value": "Значение",
  "compare::Pre-request script": "Скрипт перед запросом",
  "compare::Tests": "Тесты",
  "compare::Settings": "Настройки",
  "compare::Verify TLS certificate": "Проверять сертификат TLS",
  "compare::Send body with GET": "Отправлять тело с GET",
  "compare::Cookie jar": "Хранилище cookie",
  "compare::Follow redirects": "Следовать перенаправлениям",
  "compare::App default": "Как в приложении",
  "compare::On": "Вкл.",
  "compare::Off": "Выкл.",
  "compare::(off)": "(выкл.)",
  "compare::Description": "Описание",
  "Saved response examples": "Сохранённые примеры ответов",
  "compare::Count": "Количество",
  "As many in both, but their contents differ.": "Количество одинаковое, но содержимое различается.",
};

export default compare;
