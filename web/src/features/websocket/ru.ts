export default {
  "The message is not valid JSON": "Сообщение — не корректный JSON",
  "The message is not hex: pairs of 0–9 and a–f, spaces allowed": "Сообщение — не hex: пары цифр 0–9 и a–f, пробелы допустимы",
  "The message is not base64": "Сообщение — не base64",
  "Not sent: {error}": "Не отправлено: {error}",
};
