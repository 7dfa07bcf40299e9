// The cookies dialog's actions on the jar, with their notices.
import { errorText } from "../../core/errors";
import { translate } from "../../i18n";
import { domainKey, nowSeconds, useCookies, type JarCookie } from "../../stores/cookies";
import { useUi } from "../../stores/ui";
import { initialCookiesDialog, useCookiesDialog } from "./store";

export const cookiesDialogName = "cookies";

const dialog = () => useCookiesDialog.getState();
const toastError = (template: string, error: unknown) => useUi.getState().toast(translate(template, { error: errorText(error) }), "error");

export function openCookies(domain: string | null): void {
  useUi.getState().openDialog(cookiesDialogName, { domain });
}

// Called when the dialog mounts: the chosen domain and a fresh copy of the jar.
export async function startCookiesDialog(domain: string | null): Promise<void> {
  dialog().set({ ...initialCookiesDialog(), domain: domain === null ? null : domainKey(domain) });
  try {
    await useCookies.getState().load();
  } catch (error) {
    toastError("Cannot read cookies: {error}", error);
  }
}

export function editCookie(cookie: JarCookie | null, fresh: JarCookie): void {
  dialog().set({ form: { cookie: cookie ? { ...cookie, domain: domainKey(cookie.domain) } : fresh, original: cookie, openedAt: nowSeconds() } });
}

export async function saveCookieForm(): Promise<void> {
  const form = dialog().form;
  if (!form) return;
  const cookie = { ...form.cookie, domain: form.cookie.domain.trim(), name: form.cookie.name.trim() };
  if (!cookie.domain || !cookie.name) {
    useUi.getState().toast(translate("A cookie needs a domain and a name"), "error");
    return;
  }
  dialog().set({ saving: true });
  try {
    const saved = await useCookies.getState().save(cookie, form.original);
    dialog().set({ form: null, domain: domainKey(saved.domain) });
  } catch (error) {
    toastError("Cannot save the cookie: {error}", error);
  } finally {
    dialog().set({ saving: false });
  }
}

export async function deleteCookie(cookie: JarCookie): Promise<void> {
  try {
    await useCookies.getState().remove(cookie);
    dialog().set({ form: null });
  } catch (error) {
    toastError("Cannot delete the cookie: {error}", error);
  }
}

export async function clearCookies(): Promise<void> {
  const { domain } = dialog();
  const choice = await useUi.getState().confirmWith({
    title: domain === null ? translate("Delete all cookies?") : translate("Delete the cookies of {domain}?", { domain }),
    message: translate("Servers will set new ones when they need to."),
    buttons: [
      { label: translate("Cancel"), value: "cancel" },
      { label: translate("Delete"), value: "delete", kind: "danger" },
    ],
  });
  if (choice !== "delete") return;
  try {
    await useCookies.getState().clear(domain);
    dialog().set({ form: null });
  } catch (error) {
    toastError("Cannot delete cookies: {error}", error);
  }
}
