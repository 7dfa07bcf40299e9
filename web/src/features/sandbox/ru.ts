export default {
  "Script access of “{name}”": "Доступ скриптов «{name}»",
  "Scripts run with every send. These switches decide what the scripts of this collection may read beyond their own request; an imported or shared collection cannot read your secrets or other sites' cookies until you allow it here.":
    "Скрипты выполняются при каждой отправке. Здесь решается, что скрипты этой коллекции могут читать помимо своего запроса: импортированная или чужая коллекция не прочтёт ваши секреты и cookie других сайтов, пока вы не разрешите это здесь.",
  "Scripts of this collection may use the vault": "Скрипты этой коллекции могут пользоваться хранилищем",
  "Domains whose cookies these scripts may use (a domain covers its subdomains)": "Домены, cookie которых могут использовать эти скрипты (домен включает поддомены)",
};
