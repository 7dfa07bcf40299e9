// The sandbox's own messages in the user's language.
import { t } from "../i18n";
import type { Notice, ScriptEvent } from "./types";

export function noticeText(notice: Notice): string {
  const name = notice.subject;
  switch (notice.code) {
    case "noEnvironment":
      return t("No environment is chosen: “{name}” is not saved.", { name });
    case "noCollection":
      return t("The request is not in a collection: “{name}” is not saved.", { name });
    case "notInRunner":
      return t("setNextRequest works in a collection run: in a single request it does nothing.");
    case "noRequire":
      return t("require({name}) is not available in Larkspire yet.", { name });
    case "noModulePart":
      return t("{name} from postman-collection is not available in Larkspire yet.", { name });
    case "noSendRequest":
      return t("pm.sendRequest is not available in Larkspire yet.");
    case "noCookieJar":
      return t("pm.cookies.jar() is not available here: pm.cookies can be read.");
    case "noVault":
      return t("pm.vault is not available here.");
    case "sent":
      return t("pm.sendRequest: {request}", { request: name });
    case "noFiles":
      return t("pm.sendRequest does not upload files: they were left out of the body.");
    case "timeout":
      return t("The scripts did not finish in {seconds} s and were stopped.", { seconds: name });
    case "timeoutTotal":
      return t("The scripts did not finish in {seconds} s, time spent waiting on pm.sendRequest included, and were stopped.", { seconds: name });
    case "crashed":
      return t("The script sandbox stopped: {error}", { error: name });
  }
}

export function placeLabel(event: ScriptEvent, source: string): string {
  const place = event === "prerequest" ? t("script::Pre-request script") : t("script::Tests");
  return source ? `${place} · ${source}` : place;
}
