// Removing an empty definition that hides a lower value, from its environment or collection.
import { coreApi } from "../../core/current";
import { errorText } from "../../core/errors";
import type { Variable } from "../../core/contract";
import { t } from "../../i18n";
import { useUi } from "../../stores/ui";
import { useWorkspace } from "../../stores/workspace";
import { fromText, type EmptyCause } from "../../variables";
import { maskedHidden } from "./masks";

const keepNonEmpty = (variables: Variable[], name: string) => variables.filter((variable) => !(variable.key === name && variable.enabled !== false && variable.value === ""));

async function save(cause: EmptyCause): Promise<void> {
  const workspace = useWorkspace.getState();
  const id = cause.empty.sourceId ?? "";
  if (cause.empty.source === "environment") {
    const environment = workspace.environments.find((entry) => entry.id === id);
    if (!environment) return;
    workspace.upsertEnvironment(await coreApi().saveEnvironment(id, environment.name, keepNonEmpty(environment.variables, cause.name)));
  } else {
    const collection = workspace.collections[id];
    if (!collection) return;
    const data = { ...collection.data, variables: keepNonEmpty(collection.data.variables ?? [], cause.name) };
    workspace.upsertCollection(await coreApi().saveCollection(id, collection.name, data));
  }
}

export async function removeEmptyDefinition(cause: EmptyCause): Promise<void> {
  const ui = useUi.getState();
  const from = fromText(cause.empty);
  const answer = await ui.confirmWith({
    title: t("Remove {name} {from}?", { name: cause.name, from }),
    message: t("Then {name} takes the value {from}: {value}", { name: cause.name, from: fromText(cause.hidden), value: maskedHidden(cause.hidden) }),
    buttons: [
      { label: t("Cancel"), value: "cancel" },
      { label: t("Remove"), value: "remove", kind: "danger" },
    ],
  });
  if (answer !== "remove") return;
  try {
    await save(cause);
    ui.toast(t("Removed {name} {from}", { name: cause.name, from }));
  } catch (error) {
    ui.toast(t("Cannot save: {error}", { error: errorText(error) }), "error");
  }
}
