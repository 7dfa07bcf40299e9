// Making the sample collection through the core's commands, depth first.
import { coreApi } from "../../core/current";
import { errorText } from "../../core/errors";
import { translate } from "../../i18n";
import { defaultScripts } from "../../requests/document";
import { useUi } from "../../stores/ui";
import { useWorkspace } from "../../stores/workspace";
import { sampleCollection, sampleName, type SampleFolder } from "./sample";

async function createFolder(collectionId: string, parentId: string | null, folder: SampleFolder): Promise<void> {
  const api = coreApi();
  const row = await api.createFolder(collectionId, parentId, folder.name);
  if (folder.auth.type !== "inherit" || folder.description !== "")
    await api.saveFolder(row.id, folder.name, { description: folder.description, auth: folder.auth, scripts: defaultScripts() });
  for (const child of folder.children) await api.createRequest(collectionId, row.id, child.name, child.data);
}

// What was made before a failure stays.
export async function createSampleCollection(): Promise<void> {
  const sample = sampleCollection();
  try {
    const collection = await coreApi().createCollection(sample.name, sample.data);
    for (const folder of sample.children) await createFolder(collection.id, null, folder);
    await useWorkspace.getState().load();
    useWorkspace.getState().setExpanded(collection.id, true);
    useUi.getState().set({ section: "collections" });
    useUi.getState().toast(translate("The sample collection is ready. Open a request and click Send."));
  } catch (error) {
    useUi.getState().toast(translate("Cannot create the sample: {error}", { error: errorText(error) }), "error");
  }
}

export const hasSampleCollection = (collections: { name: string }[]): boolean => collections.some((collection) => collection.name === sampleName);
