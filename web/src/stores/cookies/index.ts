// The cookie jar's copy in the page, and the rules that read cookies.
export { useCookies, type CookiesState } from "./store";
export { cookiesForUrl } from "./matching";
export { parseSetCookie, responseCookies, type SetCookie } from "./setCookie";
export { domainKey, isExpired, jarCookie, keyOf, nowSeconds, type CookieKey, type JarCookie } from "./model";
