// Copying and saving a response body.
import { coreApi } from "../../../core/current";
import { errorText } from "../../../core/errors";
import type { ResponseMeta } from "../../../core/contract";
import { translate } from "../../../i18n";
import { useUi } from "../../../stores/ui";
import { bodyFileName } from "./bodyFile";

export async function copyBody(text: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
    useUi.getState().toast(translate("Body copied"), "success");
  } catch (error) {
    useUi.getState().toast(errorText(error), "error");
  }
}

export async function saveBody(meta: ResponseMeta): Promise<void> {
  const api = coreApi();
  const path = await api.pickSavePath({ title: translate("Save the response"), defaultPath: bodyFileName(meta) });
  if (!path) return;
  try {
    await api.saveResponseBody(meta.execId, meta.historyId, path);
    useUi.getState().toast(translate("Response saved"), "success");
  } catch (error) {
    useUi.getState().toast(translate("Cannot save: {error}", { error: errorText(error) }), "error");
  }
}
