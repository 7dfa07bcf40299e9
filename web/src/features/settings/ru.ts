import type { Dictionary } from "../../i18n";

const settings: Dictionary = {
  Settings: "Настройки",
  Appearance: "Внешний вид",
  Requests: "Запросы",
  Network: "Сеть",
  Keyboard: "Клавиатура",
  Language: "Язык",
  Theme: "Тема",
  System: "Как в системе",
  Light: "Светлая",
  Dark: "Тёмная",
  Response: "Ответ",
  "Below the request": "Под запросом",
  "Beside the request": "Рядом с запросом",
  Zoom: "Масштаб",
  "Follow redirects": "Следовать перенаправлениям",
  "Verify TLS certificates": "Проверять сертификаты TLS",
  "Off: self-signed certificates are accepted": "Выключено: самоподписанные сертификаты принимаются",
  Cookies: "Cookies",
  "Keep cookies from responses and send them back": "Сохранять cookies из ответов и отправлять их обратно",
  "Manage…": "Управление…",
  Scripts: "Скрипты",
  "Run pre-request scripts and tests": "Выполнять скрипты перед запросом и тесты",
  Timeout: "Тайм-аут",
  "ms, 0 = no limit": "мс, 0 = без ограничения",
  "HTTP version": "Версия HTTP",
  Auto: "Авто",
  "Requests can override redirects, certificate checks and cookies in their Settings tab.":
    "Запрос может изменить перенаправления, проверку сертификатов и cookies на своей вкладке «Настройки».",
  Proxy: "Прокси",
  Mode: "Режим",
  "No proxy": "Без прокси",
  "proxy::System": "Системный",
  "proxy::Custom": "Свой",
  Now: "Сейчас",
  Address: "Адрес",
  "http://, https://, socks5:// or socks5h://, where the proxy resolves host names.":
    "http://, https://, socks5:// или socks5h://, при котором имена хостов разрешает прокси.",
  Username: "Имя пользователя",
  Bypass: "Без прокси для",
  "Separated by commas: a domain (with its subdomains), a pattern starting with *., an IP address, or an address range with a prefix length.":
    "Через запятую: домен (с его поддоменами), шаблон, начинающийся с *., IP-адрес или диапазон адресов с длиной префикса.",
  "Requests, collection runs, pm.sendRequest and WebSocket go through the proxy.":
    "Запросы, запуски коллекций, pm.sendRequest и WebSocket идут через прокси.",
  "The script decides for each address; the proxies below are used when it cannot be fetched.":
    "Скрипт решает для каждого адреса; прокси ниже используются, когда его не удаётся загрузить.",
  "The script decides for each address.": "Скрипт решает для каждого адреса.",
  "No system proxy is set. Requests connect directly.": "Системный прокси не задан. Запросы идут напрямую.",
  "simple host names": "простые имена хостов",
  "Bypass: {list}": "Без прокси: {list}",
  "Automatic proxy discovery (WPAD) is enabled in the system. Set a PAC URL or choose Custom and enter the proxy address.":
    "В системе включено автоматическое обнаружение прокси (WPAD). Задайте адрес PAC или выберите «Свой» и введите адрес прокси.",
  Certificates: "Сертификаты",
  "CA certificates": "Сертификаты CA",
  "Choose a file": "Выбрать файл",
  "Add a PEM bundle or a DER certificate for servers whose certificates are missing from the system trust store.":
    "Добавьте набор PEM или сертификат DER для серверов, чьих сертификатов нет в системном хранилище доверенных.",
  "Client certificates": "Клиентские сертификаты",
  "A certificate goes only to its host: an exact host, or *. and a domain for its subdomains, with or without a port; as a PEM certificate with its key, or as a PKCS#12 file (.p12, .pfx).":
    "Сертификат отправляется только своему хосту: точному хосту или *. с доменом для его поддоменов, с портом или без; как сертификат PEM с ключом или как файл PKCS#12 (.p12, .pfx).",
  Host: "Хост",
  Remove: "Удалить",
  "Certificate…": "Сертификат…",
  "Key…": "Ключ…",
  Passphrase: "Пароль ключа",
  "Add a certificate": "Добавить сертификат",
  "Shortcuts work in any keyboard layout.": "Сочетания клавиш работают в любой раскладке.",
};

export default settings;
