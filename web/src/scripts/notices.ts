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
    case "fileRefused":
      return t("A script may not add or change a file to upload: its changes to the request were refused and the request is sent as it was.");
    case "sendFileRefused":
      return t("pm.sendRequest may not upload a file: the call was refused.");
    case "badMessage":
      return t("The script sandbox sent what it may not ({error}): the scripts were stopped.", { error: name });
    case "memory":
      return t("The scripts used more than {size} of memory and were stopped.", { size: name });
  }
}

export function placeLabel(event: ScriptEvent, source: string): string {
  const place = event === "prerequest" ? t("script::Pre-request script") : t("script::Tests");
  return source ? `${place} · ${source}` : place;
}
